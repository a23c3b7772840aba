// The PNG writer: 8-bit RGBA, no interlace, written through the buffered file of the save area.
#include "runner/gfx/images/image_png_write.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/data/files/file_utf8.h"
#include "runner/data/files/load_save_file.h"
#include "runner/data/files/path_map.h"

#include <png.h>

namespace {

// The message of each step, printed when libpng raises an error in it.
enum WriteStep : int32_t { STEP_INIT_IO, STEP_HEADER, STEP_ROWS, STEP_END, STEP_DONE };

constexpr const char* kStepErrors[] = {
    "[write_png_file] Error during init_io\n",
    "[write_png_file] Error during writing header\n",
    "[write_png_file] Error during writing bytes",
    "[write_png_file] Error during end of write",
};

void WriteBytes(png_structp png, png_bytep data, size_t length) {
    auto* file = static_cast<LoadSaveFile*>(png_get_io_ptr(png));
    if (file) LoadSave_FWrite(data, 1, int32_t(length), file);
}

void Flush(png_structp) {}

struct PngWrite {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep* rows = nullptr;
    WriteStep step = STEP_INIT_IO;
};

// Runs the steps; the step reached when libpng raised an error, or STEP_DONE.
WriteStep WriteSteps(PngWrite* write, LoadSaveFile* file, const uint8_t* pixels, int32_t width,
                     int32_t height) {
    if (setjmp(png_jmpbuf(write->png))) return write->step;
    png_set_write_fn(write->png, file, WriteBytes, Flush);
    write->step = STEP_HEADER;
    png_set_IHDR(write->png, write->info, png_uint_32(width), png_uint_32(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(write->png, write->info);
    write->step = STEP_ROWS;
    write->rows = static_cast<png_bytep*>(MM_ALLOC(sizeof(png_bytep) * size_t(height), false));
    if (!write->rows) png_error(write->png, "out of memory");
    for (int32_t i = 0; i < height; ++i)
        write->rows[i] = const_cast<png_bytep>(pixels) + size_t(i) * size_t(width) * 4;
    png_write_image(write->png, write->rows);
    write->step = STEP_END;
    png_write_end(write->png, nullptr);
    return STEP_DONE;
}

} // namespace

bool write_png_file(const char* path, const uint8_t* pixels, int32_t width, int32_t height) {
    char mapped[2048];
    mapped[0] = '\0';
    LoadSave_MapSavePath(mapped, sizeof mapped, path);
    if (mapped[0] == '\0') return false;
    File_CreateParentDirectories(mapped);
    LoadSaveFile* file = LoadSave_FOpen(mapped, "wb");
    if (!file) return false;
    // Heap-held: what changes after setjmp must still be there after longjmp.
    auto* write = new PngWrite();
    write->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    bool written = false;
    if (!write->png) {
        RunnerConsole->Output("[write_png_file] png_create_write_struct failed\n");
    } else if (!(write->info = png_create_info_struct(write->png))) {
        RunnerConsole->Output("[write_png_file] png_create_info_struct failed\n");
    } else {
        const WriteStep step = WriteSteps(write, file, pixels, width, height);
        if (step != STEP_DONE) RunnerConsole->Output("%s", kStepErrors[step]);
        written = step == STEP_DONE;
    }
    MM_FREE(write->rows);
    png_destroy_write_struct(&write->png, &write->info);
    delete write;
    // The buffered file is saved at close; a file that cannot be saved is not written.
    const bool saved = LoadSave_FClose(file);
    return written && saved;
}
