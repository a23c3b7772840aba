// Ogg Vorbis through Tremor: decoder callbacks over memory and files, whole-sound decoding and
// the facts of a stream.
#include "runner/audio/mixer/vval.h"
#include "runner/audio/mixer/vval_hooks.h"
#include "runner/audio/sounds/audio_decode.h"
#include "runner/audio/sounds/sound_asset.h"
#include "runner/audio/streams/ogg_channel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// One pair of decoder return code and the text that Ogg_ErrorText gives for it.
struct ErrorText {
    int code;
    const char* text;
};

// Ogg_ErrorText walks this table from the front, so the order carries no meaning. A code without
// an entry gets the unknown-code text.
constexpr ErrorText kErrorTexts[] = {
    {-1, "The call returned a 'false' status."},
    {-3, "There was an interruption in the data (one of: garbage between pages, loss of sync "
         "followed by "
         "recapture, or a corrupt page)"},
    {-128, "A read from media returned an error."},
    {-129, "Internal logic fault; indicates a bug or heap/stack corruption."},
    {-130, "The bitstream makes use of a feature not implemented in this library version."},
    {-131, "Invalid argument value."},
    {-132, "Bitstream/page/packet is not Vorbis data."},
    {-133, "Invalid Vorbis bitstream header."},
    {-134, "Vorbis version mismatch."},
    {-135, "Packet data submitted to vorbis_synthesis is not audio data."},
    {-136, "Invalid packet submitted to vorbis_synthesis."},
    {-137, "Invalid stream section supplied to libvorbis/libvorbisfile, or the requested link is "
           "corrupt."},
    {-138, "Bitstream is not seekable."},
};

// What ov_pcm_total returns when it can't tell the length, as for a stream that isn't seekable;
// ReadStreamInfo turns it into a length of -1.
constexpr long kOggInvalid = -131;

// The four File functions adapt the file hooks to the decoder's callback types. Here the decoder's
// data source is the file handle itself, while for the OggMem functions it is the channel.
size_t FileRead(void* destination, size_t size, size_t count, void* file) {
    return VVAL_Files().read(destination, size, count, file);
}

int FileSeek(void* file, ogg_int64_t offset, int origin) {
    return VVAL_Files().seek(file, offset, origin);
}

// Reached through ov_clear once a file has opened, so clearing the decoder also closes its file.
int FileClose(void* file) {
    VVAL_Files().close(file);
    return 0;
}

long FileTell(void* file) {
    return long(VVAL_Files().tell(file));
}

// A temporary channel on the sound's data, opened with the memory callbacks.
bool OpenInMemory(SOggChannel* channel, SoundAsset* sound, int* result) {
    // Both fields must be set before the open call, because ov_open_callbacks reads the headers at
    // once through OggMem_Read, which uses them.
    channel->sound = sound;
    channel->readPosition = 0;
    *result = ov_open_callbacks(channel, &channel->decoder, nullptr, 0, OggMem_Callbacks());
    channel->state = *result == 0 ? OGG_CHANNEL_OPENED : OGG_CHANNEL_CLOSED;
    return *result == 0;
}

// Reads the facts and lets go of the file. Ogg_OpenFile has closed it on failure, and ov_clear
// closes it on success, so neither path leaves it open.
int OnFileOpened(void* file, void* user) {
    auto* channel = static_cast<SOggChannel*>(user);
    if (Ogg_OpenFile(file, channel) != 0) return 0;
    channel->ReadStreamInfo();
    ov_clear(&channel->decoder);
    return 1;
}

int OnFileFailed(void* user) {
    std::printf("Failed to open %s\n", static_cast<SOggChannel*>(user)->sound->filePath.c_str());
    return 0;
}

} // namespace

// Copies at most what is left and returns the number of bytes. With 1000 bytes of data and the
// position at 900, a request for 256 copies 100 and moves to 1000; the next request returns 0,
// which the decoder takes as the end of the data.
size_t OggMem_Read(void* destination, size_t size, size_t count, void* data) {
    auto* channel = static_cast<SOggChannel*>(data);
    uint32_t length = channel->sound->oggLength;
    // The position is capped at the length first, so the unsigned subtraction can't wrap round to
    // a huge count.
    size_t left = length - std::min(channel->readPosition, length);
    size_t m = std::min(left, size * count);
    if (m == 0) return 0;
    std::memcpy(destination, channel->sound->oggData + channel->readPosition, m);
    channel->readPosition += uint32_t(m);
    return m;
}

int OggMem_Seek(void* data, ogg_int64_t offset, int origin) {
    auto* channel = static_cast<SOggChannel*>(data);
    int64_t n = channel->sound->oggLength;
    int64_t p;
    switch (origin) {
    case SEEK_SET:
        p = offset;
        break;
    case SEEK_CUR:
        p = int64_t(channel->readPosition) + offset;
        break;
    case SEEK_END:
        p = n - offset;
        break;
    default:
        return -1;
    }
    // Landing exactly on the end is allowed. A target outside the data fails and parks the
    // position at the end: from 900 of 1000, a relative seek of 200 gives 1100, so the position
    // becomes 1000 and the next read returns nothing.
    if (p > n || p < 0) {
        channel->readPosition = uint32_t(n);
        return -1;
    }
    channel->readPosition = uint32_t(p);
    return 0;
}

// There is nothing to release, since the data belongs to the sound and outlives the decoder.
int OggMem_Close(void*) {
    return 0;
}

long OggMem_Tell(void* data) {
    return long(static_cast<SOggChannel*>(data)->readPosition);
}

// The order must be read, seek, close, tell, as ov_callbacks declares its members. The data source
// passed with this set must be an SOggChannel whose sound is set.
ov_callbacks OggMem_Callbacks() {
    return {OggMem_Read, OggMem_Seek, OggMem_Close, OggMem_Tell};
}

const char* Ogg_ErrorText(int code) {
    for (const ErrorText& e : kErrorTexts)
        if (e.code == code) return e.text;
    return "Unknown return/error code.";
}

// Needs an open decoder and a sound. The info pointer it keeps belongs to the decoder and is valid
// until ov_clear.
void SOggChannel::ReadStreamInfo() {
    info = ov_info(&decoder, -1);
    if (!info) return;
    sound->sampleRate = int32_t(info->rate);
    sound->channels = info->channels;
    ogg_int64_t total = ov_pcm_total(&decoder, -1);
    // The length is in seconds: 441000 samples at a rate of 44100 give 10.0. An unknown total is
    // stored as -1.
    sound->length = total == kOggInvalid ? -1.0f : float(total) / float(info->rate);
}

int Ogg_OpenFile(void* file, SOggChannel* channel) {
    ov_callbacks callbacks{FileRead, FileSeek, FileClose, FileTell};
    int result = ov_open_callbacks(file, &channel->decoder, nullptr, 0, callbacks);
    if (result != 0) {
        // The decoder doesn't take over the file when opening fails, so it is closed here. After
        // success the decoder holds it, and ov_clear closes it.
        VVAL_Files().close(file);
        channel->state = OGG_CHANNEL_CLOSED;
        return result;
    }
    channel->state = OGG_CHANNEL_OPENED;
    return 0;
}

// Decodes the whole sound into one block and gives that to a new buffer, whose id is returned. The
// result is 0 when there is no data, the stream doesn't open or no block can be had.
int32_t DecompressOgg(SoundAsset* sound) {
    if (!sound->oggData || sound->oggLength == 0) return 0;
    std::printf("Decoding ogg %s ...\n", sound->name.c_str());
    SOggChannel channel;
    int result = 0;
    if (!OpenInMemory(&channel, sound, &result)) {
        std::printf("Error %d opening ogg stream for %s\n", result, sound->name.c_str());
        return 0;
    }
    vorbis_info* info = ov_info(&channel.decoder, -1);
    int32_t format = info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    ogg_int64_t total = ov_pcm_total(&channel.decoder, -1);
    // 16-bit samples take 2 bytes per mono frame and 4 per stereo frame, so 44100 stereo frames
    // need 176400 bytes. A negative total from ov_pcm_total makes this negative, and the block
    // stays null.
    long long expected = (long long)(total) * (info->channels == 1 ? 2 : 4);
    char* block = expected > 0 ? static_cast<char*>(VVAL_Alloc(size_t(expected))) : nullptr;
    if (!block) {
        std::printf("ERROR: failed to allocate buffer of %lld bytes for sound %s\n", expected,
                    sound->name.c_str());
        ov_clear(&channel.decoder);
        return 0;
    }
    long long decoded = 0;
    while (decoded < expected) {
        int bitstream = 0;
        // ov_read takes its size as an int, so a larger remainder is asked for in pieces. It may
        // also return less than asked, hence the loop.
        int ask = int(std::min<long long>(expected - decoded, INT32_MAX));
        long got = ov_read(&channel.decoder, block + decoded, ask, &bitstream);
        if (got == 0) break;
        // An error ends the decoding but keeps what was decoded before it.
        if (got < 0) {
            std::printf("ov_read error: %ld\n", got);
            break;
        }
        decoded += got;
    }
    if (decoded != expected)
        std::printf("Ogg unexpected decompressed size: %d (expected: %lld)\n", int(decoded),
                    expected);
    uint32_t id = 0;
    vvalGenBuffers(1, &id);
    // The size passed is what was really decoded, so the unfilled tail of a short decode isn't
    // handed over as sound.
    vvalBufferData(id, format, block, int32_t(decoded), int32_t(info->rate));
    if (int32_t error = Audio_GetALError(); error != AL_NO_ERROR) {
        std::printf("OpenAL error: %d (%s)\n", error, "DecompressOgg: vvalBufferData");
        // The buffer refused the block, so nothing else would free it.
        VVAL_Free(block);
    }
    ov_clear(&channel.decoder);
    return int32_t(id);
}

// A streamed sound with a path is read through the file hook; others, including a streamed sound
// with an empty path, are read from memory. When opening fails, the sound's rate, channels and
// length stay as they were.
void Audio_ReadOggInfo(SoundAsset* sound) {
    SOggChannel channel;
    channel.sound = sound;
    if (sound->streamed && !sound->filePath.empty()) {
        VVAL_Files().open(sound->filePath.c_str(), &channel, OnFileOpened, OnFileFailed);
        return;
    }
    int result = 0;
    if (!OpenInMemory(&channel, sound, &result)) return;
    channel.ReadStreamInfo();
    ov_clear(&channel.decoder);
}
