// WAV files through Python's wave module.
#include "tests/audio/stored_sound.h"

#include "tests/support/python_run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

StoredSound StoredSound_Wav(const std::string& folder, const std::string& name,
                            const std::vector<int16_t>& samples) {
    std::string script = folder + "/" + name + ".py", path = folder + "/" + name + ".wav";
    std::ofstream(script) << "import struct, sys, wave\n"
                             "s = [int(v) for v in sys.argv[2:]]\n"
                             "w = wave.open(sys.argv[1], 'wb')\n"
                             "w.setnchannels(1); w.setsampwidth(2); w.setframerate(48000)\n"
                             "w.writeframes(struct.pack('<%dh' % len(s), *s))\n"
                             "w.close()\n";
    std::vector<std::string> args{path};
    for (int16_t v : samples)
        args.push_back(std::to_string(v));
    std::string output, error;
    EXPECT_TRUE(Python_Run(script, args, &output, &error)) << error;
    std::ifstream in(path, std::ios::binary);
    StoredSound sound;
    sound.wav.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    sound.samples = samples;
    return sound;
}
