#include "platform/qt/box_math.h"

#include <gtest/gtest.h>

namespace kalupa {
namespace {

// The box sums agree with QRect's own on every way two boxes can lie: apart,
// touching at an edge, one pixel shared, one inside the other, crossing, the
// same, and with an empty one.
TEST(BoxMath, AgreesWithQRect) {
    const QRect boxes[] = {QRect(10, 10, 20, 10), QRect(30, 10, 5, 5),  QRect(29, 19, 5, 5),  QRect(12, 12, 3, 3),
                           QRect(0, 15, 50, 2),   QRect(10, 10, 20, 10), QRect(40, 40, 1, 1), QRect(20, 0, 1, 100),
                           QRect(15, 15, 0, 5),   QRect()};
    for (const QRect& a : boxes) {
        for (const QRect& b : boxes) {
            EXPECT_EQ(Meet(a, b), !a.isEmpty() && !b.isEmpty() && a.intersects(b)) << a.x() << ',' << a.y() << ' '
                                                                                    << b.x() << ',' << b.y();
            const QRect expected = a.isEmpty() || b.isEmpty() ? QRect() : (a & b);
            EXPECT_EQ(Common(a, b), expected.isEmpty() ? QRect() : expected)
                << a.x() << ',' << a.y() << ' ' << b.x() << ',' << b.y();
        }
    }
}

}  // namespace
}  // namespace kalupa
