#include "platform/profile/locale_text.h"

#include <cerrno>
#include <iconv.h>
#include <langinfo.h>

#include <array>

namespace kalupa {

namespace {

// iconv's descriptor, closed on every way out.
class Converter {
public:
    Converter(std::string_view from, std::string_view to)
        : descriptor_(iconv_open(std::string(to).c_str(), std::string(from).c_str())) {}
    ~Converter() {
        if (Valid()) iconv_close(descriptor_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Valid() const { return descriptor_ != reinterpret_cast<iconv_t>(-1); }

    enum class Stop { Done, Incomplete, Invalid };

    // Converts as much of input as it can, appending to output; input is left at
    // the first byte not converted.
    Stop Convert(std::string_view& input, std::string& output) {
        char* inputPointer = const_cast<char*>(input.data());
        std::size_t inputLeft = input.size();
        Stop stop = Stop::Done;
        while (inputLeft > 0 && stop == Stop::Done) {
            if (Step(&inputPointer, &inputLeft, output) == static_cast<std::size_t>(-1) && errno != E2BIG)
                stop = errno == EINVAL ? Stop::Incomplete : Stop::Invalid;
        }
        // Stateful character sets end with the sequence that returns to their
        // initial state.
        if (stop != Stop::Invalid)
            while (Step(nullptr, nullptr, output) == static_cast<std::size_t>(-1) && errno == E2BIG) {
            }
        input.remove_prefix(input.size() - inputLeft);
        return stop;
    }

private:
    std::size_t Step(char** inputPointer, std::size_t* inputLeft, std::string& output) {
        std::array<char, 512> buffer{};
        char* outputPointer = buffer.data();
        std::size_t outputLeft = buffer.size();
        std::size_t result = iconv(descriptor_, inputPointer, inputLeft, &outputPointer, &outputLeft);
        int savedError = errno;
        output.append(buffer.data(), static_cast<std::size_t>(outputPointer - buffer.data()));
        errno = savedError;
        return result;
    }

    iconv_t descriptor_;
};

}  // namespace

std::string LocaleCodeset() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr ? codeset : "";
}

std::string LocaleBytesToUtf8(std::string_view bytes, std::size_t maxBytes, std::string_view codeset) {
    if (IsUtf8Compatible(codeset)) return std::string(CutUtf8(bytes, maxBytes));
    std::string_view input = bytes.substr(0, maxBytes);
    Converter converter(codeset, "UTF-8");
    if (!converter.Valid()) return std::string(input);
    std::string text;
    // Incomplete bytes at the end are the part of a character the cut left over.
    while (converter.Convert(input, text) == Converter::Stop::Invalid) {
        text += "\xEF\xBF\xBD";
        input.remove_prefix(1);
    }
    return text;
}

std::optional<std::string> Utf8ToLocaleBytes(std::string_view text, std::string_view codeset) {
    if (IsUtf8Compatible(codeset)) return std::string(text);
    Converter converter("UTF-8", codeset);
    if (!converter.Valid()) return std::nullopt;
    std::string bytes;
    if (converter.Convert(text, bytes) != Converter::Stop::Done || !text.empty()) return std::nullopt;
    return bytes;
}

}  // namespace kalupa
