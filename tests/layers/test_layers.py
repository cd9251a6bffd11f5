"""The tree keeps its layers, and the check finds an include that breaks one."""

import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import layers  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]


class Layers(unittest.TestCase):
    def test_the_tree_keeps_its_layers(self):
        self.assertEqual(layers.breaks(ROOT), [])

    def test_an_include_across_a_layer_is_found(self):
        # (file, its line, whether the check finds it)
        cases = [
            ("gauge/form9.cpp", "#include <QWidget>", True),
            ("edge/edges.cpp", '#include "platform/qt/qt_window.h"', True),
            ("sampling/reader.cpp", '    std::ifstream file("/proc/meminfo");', True),
            ("about/box.cpp", '#include "app/version.h"', True),
            ("common/text.h", "#include <unistd.h>", True),
            ("platform/window_toolkit.h", "#include <QString>", True),
            ("platform/qt/widget.cpp", '#include "platform/windows/utf16_text.h"', True),
            ("platform/qt/widget.cpp", "#include <windows.h>", True),
            ("platform/win32/window.cpp", '#include "platform/proc/proc_file.h"', True),
            ("platform/win32/window.cpp", "#include <xcb/xcb.h>", True),
            ("platform/profile/profile_file.cpp", '#include "platform/windows/windows_headers.h"', True),
            ("platform/profile/profile_file.cpp", "#include <unistd.h>", True),
            ("platform/proc/meminfo.cpp", '#include "gauge/form1.h"', True),
            ("app/windows/main.cpp", '#include "platform/qt/qt_toolkit.h"', True),
            ("platform/x11/x_display.cpp", "#include <QCursor>", True),
            ("platform/x11/x_display.cpp", "#include <QtGui/QScreen>", True),
            ("platform/x11/x_display.h", '#include "platform/qt/qt_window.h"', True),
            ("platform/x11/x_display.h", '#include "platform/compositor/pointer_reports.h"', True),
            ("platform/qt/qt_label.cpp", '#include "platform/qt/qt_window.h"', True),
            ("platform/qt/window_surface.cpp", '#include "platform/qt/qt_toolkit.h"', True),
            ("platform/qt/qt_window.cpp", '#include "platform/qt/qt_toolkit.h"', True),
            # Within a system: a service includes its toolkit, a wrapped library its services or toolkit.
            ("platform/linux/linux_display.cpp", '#include "platform/qt/qt_window_calls.h"', True),
            ("platform/login/dbus_login_manager.cpp", '#include "platform/linux/user_name.h"', True),
            ("platform/proc/meminfo.cpp", '#include "platform/linux/linux_resources.h"', True),
            ("platform/x11/x_display.h", '#include "platform/linux/linux_display.h"', True),
            ("platform/compositor/pointer_reports.h", '#include "platform/qt/qt_toolkit.h"', True),
            ("platform/windows/windows_display.cpp", '#include "platform/win32/win32_window.h"', True),
            ("gauge/form9.cpp", '#include "platform/pointer_source.h"', True),
            ("platform/toolkit/window_registry.h", "#include <QWidget>", True),
            ("platform/toolkit/window_registry.h", "#include <windows.h>", True),
            ("platform/toolkit/window_registry.h", "#include <xcb/xcb.h>", True),
            ("platform/toolkit/window_twips.cpp", '#include "platform/qt/qt_window.h"', True),
            ("platform/toolkit/window_twips.cpp", '#include "platform/windows/windows_headers.h"', True),
            ("platform/toolkit/window_twips.cpp", '#include "platform/file_list/name_patterns.h"', True),
            ("platform/toolkit/window_twips.cpp", '#include "gauge/form1.h"', True),
            ("gauge/form9.cpp", '#include "platform/toolkit/window_registry.h"', True),
            ("platform/proc/meminfo.cpp", '#include "platform/toolkit/window_twips.h"', True),
            ("platform/windows/windows_display.cpp", '#include "platform/toolkit/monitor_twips.h"', True),
            ("platform/file_list/name_patterns.cpp", '#include "platform/toolkit/window_twips.h"', True),
            ("app/main.cpp", '#include "platform/toolkit/window_registry.h"', True),
            # What the layers allow.
            ("gauge/form9.cpp", '#include "platform/window_toolkit.h"', False),
            ("edge/edges.cpp", '#include "about/form2.h"', False),
            ("platform/qt/widget.cpp", '#include "platform/x11/x_pointer.h"', False),
            ("platform/x11/x_display.cpp", "#include <xcb/randr.h>", False),
            ("platform/compositor/pointer_reports.h", '#include "platform/pointer_source.h"', False),
            ("platform/x11/x_display.h", '#include "platform/pointer_source.h"', False),
            ("platform/qt/qt_window_calls.h", '#include "platform/linux/window_calls.h"', False),
            ("platform/qt/qt_toolkit.cpp", '#include "platform/x11/x_connection.h"', False),
            ("platform/linux/linux_resources.cpp", '#include "platform/x11/x_client_table.h"', False),
            ("platform/linux/linux_resources.cpp", '#include "platform/proc/meminfo.h"', False),
            ("platform/linux/linux_session.h", '#include "platform/login/login_manager.h"', False),
            ("platform/win32/win32_toolkit.cpp", '#include "platform/windows/folder_file_list.h"', False),
            ("platform/qt/widget.cpp", "#include <QWidget>", False),
            ("platform/win32/window.cpp", "#include <windowsx.h>", False),
            ("platform/profile/small_file_windows.cpp", '#include "platform/windows/utf16_text.h"', False),
            ("platform/profile/small_file_posix.cpp", "#include <unistd.h>", False),
            ("app/main.cpp", '#include "platform/qt/qt_toolkit.h"', False),
            ("platform/qt/qt_toolkit.cpp", '#include "platform/qt/qt_window.h"', False),
            ("platform/qt/qt_label.cpp", '#include "platform/qt/frame_presenter.h"', False),
            ("platform/toolkit/owned_controls.h", '#include "platform/window_toolkit.h"', False),
            ("platform/toolkit/owned_controls.h", '#include "platform/toolkit/text_under_pointer.h"', False),
            ("platform/toolkit/window_twips.cpp", "#include <cmath>", False),
            ("platform/qt/qt_window.h", '#include "platform/toolkit/owned_controls.h"', False),
            ("platform/win32/win32_window.h", '#include "platform/toolkit/owned_controls.h"', False),
        ]
        for relative, line, found in cases:
            with self.subTest(file=relative, line=line), tempfile.TemporaryDirectory() as folder:
                path = pathlib.Path(folder) / relative
                path.parent.mkdir(parents=True)
                path.write_text(f"#include <string>\n{line}\n", encoding="utf-8")
                problems = layers.breaks(folder)
                self.assertEqual(len(problems), 1 if found else 0, problems)
                if found:
                    self.assertTrue(problems[0].startswith(f"{relative}:2: "), problems)


if __name__ == "__main__":
    unittest.main()
