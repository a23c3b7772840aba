// The decoder tests' image files.
#include "tests/gfx/image_test_files.h"

#include "tests/support/python_run.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// TEST_SOURCE_DIR is a string literal set by the build, joined to the name at compile time, so the
// working directory does not matter.
const std::string kScript = TEST_SOURCE_DIR "/image_files.py";

} // namespace

bool ImageFiles_Run(const std::vector<std::string>& args, std::string* error) {
    std::string output;
    return Python_Run(kScript, args, &output, error);
}

const std::string& ImageFiles_Folder(std::string* error) {
    static std::string folder;
    static std::string failure;
    static bool made = false;
    if (!made) {
        // Set before the attempt, so a failed run is not repeated: later callers get the same
        // empty folder and the stored reason.
        made = true;
        char pattern[] = "/tmp/image_files_XXXXXX";
        // mkdtemp replaces the X characters in place, which is why pattern is a writable array.
        if (mkdtemp(pattern)) {
            // This static string hides the flag of the same name. Being static, it can be used by
            // the captureless lambda, and since it is constructed before atexit is called, it is
            // still alive when the handler runs.
            static const std::string made = pattern;
            std::atexit([] { std::filesystem::remove_all(made); });
            if (ImageFiles_Run({"make", pattern}, &failure)) folder = pattern;
        }
    }
    *error = failure;
    return folder;
}

std::vector<uint8_t> ImageFiles_Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void ImageFiles_Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

RgbaImage ImageFiles_ReadRgba(const std::string& path) {
    const std::vector<uint8_t> bytes = ImageFiles_Read(path);
    RgbaImage image;
    // A missing file reads as no bytes and ends here as a 0 x 0 image.
    if (bytes.size() < 8) return image;
    std::memcpy(&image.width, bytes.data(), 4);
    std::memcpy(&image.height, bytes.data() + 4, 4);
    image.pixels.assign(bytes.begin() + 8, bytes.end());
    return image;
}
