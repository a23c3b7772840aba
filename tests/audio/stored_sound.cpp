// WAV files through Python's wave module.
#include "tests/audio/stored_sound.h"

#include "tests/support/program_run.h"
#include "tests/support/python_run.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

// Makes sound files for tests by running outside programs and reading back what they wrote. The
// WAV function has a small Python script write the samples, and the Ogg function builds on that
// file, encoding it with oggenc and decoding the result with oggdec. The folder must already
// exist, and the intermediate files stay in it. A program that fails marks the test as failed but
// doesn't stop the function, which still returns whatever it could read.
StoredSound StoredSound_Wav(const std::string& folder, const std::string& name,
                            const std::vector<int16_t>& samples) {
    std::string script = folder + "/" + name + ".py", path = folder + "/" + name + ".wav";
    // The temporary stream closes at the end of this statement, so the script is completely on
    // disk before Python runs it.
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

StoredSound StoredSound_Ogg(const std::string& folder, const std::string& name,
                            const std::vector<int16_t>& samples) {
    // Called only for the .wav file it leaves behind; the returned sound is dropped.
    StoredSound_Wav(folder, name, samples);
    std::string base = folder + "/" + name, output, error;
    EXPECT_TRUE(Program_Run("oggenc", {"-Q", "-q", "6", "-o", base + ".ogg", base + ".wav"},
                            &output, &error))
        << error;
    // Vorbis is lossy, so the samples to compare with are the decoded ones, not the input. Raw
    // output has no header, so the file is nothing but samples.
    EXPECT_TRUE(
        Program_Run("oggdec", {"-Q", "-R", "-o", base + ".raw", base + ".ogg"}, &output, &error))
        << error;
    StoredSound sound;
    std::ifstream ogg(base + ".ogg", std::ios::binary), raw(base + ".raw", std::ios::binary);
    sound.wav.assign(std::istreambuf_iterator<char>(ogg), std::istreambuf_iterator<char>());
    std::vector<char> bytes((std::istreambuf_iterator<char>(raw)),
                            std::istreambuf_iterator<char>());
    // Two bytes make one sample, and an odd last byte would be dropped. The copy takes the bytes
    // in the machine's own order.
    sound.samples.resize(bytes.size() / 2);
    std::memcpy(sound.samples.data(), bytes.data(), sound.samples.size() * 2);
    return sound;
}
