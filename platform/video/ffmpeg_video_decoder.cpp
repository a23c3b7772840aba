// The video layer on FFmpeg: demuxing, decoding, pictures scaled to YUY2 and sound resampled to
// 16-bit at the stream's own rate. Local paths may only use the file protocol, and only
// single-file containers are read.
#include "platform/video/video_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// Turns a media file into a run of pictures and sound blocks, handed out one per read. Opening
// picks the best video and audio stream and sets up a decoder for each; reading feeds packets to
// those decoders and converts the frame that comes out into a shared output buffer. Since pictures
// and sound both land in that buffer, a sample's bytes last only until the next one is made.
// Seeking empties the decoders and clears the read state, so the read loop starts afresh at the
// new place. Closing also cleans up after an opening that stopped halfway.
struct VideoDecoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int videoIndex = -1;
    int audioIndex = -1;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    int32_t audioChannels = 0;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    // The stream whose decoder may hold more frames, -1 when a packet must be read.
    int draining = -1;
    bool endOfFile = false;
    // The byte after the last packet read, where reading goes on after a failed seek; -1 when
    // unknown.
    int64_t resumeAt = -1;
    std::vector<uint8_t> out;
};

namespace {

constexpr AVRational kTimeBase100ns = {1, 10000000};
constexpr const char* kContainers =
    "mov,matroska,webm,avi,mpeg,mpegts,ogg,flv,asf,h264,hevc,m4v,ivf,mp3,aac,wav";

// Null means the stream cannot be decoded, and the opening then goes on without it. On success the
// context passes to the caller, and VideoDecoder_Close frees it.
AVCodecContext* OpenCodec(AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context || avcodec_parameters_to_context(context, stream->codecpar) < 0 ||
        avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return nullptr;
    }
    return context;
}

// The match is case-sensitive and at the start of the path; anything else is opened with the file
// protocol alone.
bool IsAddress(const char* path) {
    return std::strncmp(path, "http://", 7) == 0 || std::strncmp(path, "https://", 8) == 0;
}

// Time counts from the stream's own start, and a frame without a timestamp gets 0. With a time
// base of 1/90000, a start of 180000 and a timestamp of 183600, the difference is 3600 ticks or
// 0.04 s, which comes out as 400000.
int64_t FrameTime(const VideoDecoder* d, int stream, const AVFrame* frame) {
    int64_t pts = frame->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) return 0;
    int64_t start = d->format->streams[stream]->start_time;
    if (start != AV_NOPTS_VALUE) pts -= start;
    return av_rescale_q(pts, d->format->streams[stream]->time_base, kTimeBase100ns);
}

VideoReadResult TakePicture(VideoDecoder* d, VideoSample* sample) {
    AVFrame* f = d->frame;
    // The cached context is reused while size and pixel format stay the same and replaced when
    // they change. The result must be stored back, because the old pointer may have been freed.
    d->scaler =
        sws_getCachedContext(d->scaler, f->width, f->height, AVPixelFormat(f->format), f->width,
                             f->height, AV_PIX_FMT_YUYV422, SWS_POINT, nullptr, nullptr, nullptr);
    if (!d->scaler) return VIDEO_READ_ERROR;
    // Two bytes per pixel: a 640 x 480 picture has rows of 1280 bytes and fills 614400 bytes.
    const int stride = f->width * 2;
    d->out.resize(size_t(stride) * size_t(f->height));
    uint8_t* planes[1] = {d->out.data()};
    int strides[1] = {stride};
    sws_scale(d->scaler, f->data, f->linesize, 0, f->height, planes, strides);
    sample->time = FrameTime(d, d->videoIndex, f);
    sample->bytes = d->out.data();
    sample->size = int32_t(d->out.size());
    sample->stride = stride;
    sample->width = f->width;
    sample->height = f->height;
    sample->frames = 0;
    return VIDEO_READ_PICTURE;
}

VideoReadResult TakeSound(VideoDecoder* d, VideoSample* sample) {
    AVFrame* f = d->frame;
    // Made from the first frame to arrive, whose sample format and layout describe the input side.
    // Both rates are equal, so only format and channels are converted. It is kept until a seek or
    // the close frees it.
    if (!d->resampler) {
        AVChannelLayout layout;
        av_channel_layout_default(&layout, d->audioChannels);
        if (swr_alloc_set_opts2(&d->resampler, &layout, AV_SAMPLE_FMT_S16, f->sample_rate,
                                &f->ch_layout, AVSampleFormat(f->format), f->sample_rate, 0,
                                nullptr) < 0 ||
            swr_init(d->resampler) < 0)
            return VIDEO_READ_ERROR;
    }
    // An upper bound that only sizes the buffer; the count swr_convert returns sets the sample
    // size. 1024 stereo frames take 1024 * 2 * 2 = 4096 bytes.
    const int capacity = swr_get_out_samples(d->resampler, f->nb_samples);
    d->out.resize(size_t(capacity) * size_t(d->audioChannels) * 2);
    uint8_t* planes[1] = {d->out.data()};
    const int frames = swr_convert(d->resampler, planes, capacity,
                                   const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
    if (frames < 0) return VIDEO_READ_ERROR;
    sample->time = FrameTime(d, d->audioIndex, f);
    sample->bytes = d->out.data();
    sample->size = frames * d->audioChannels * 2;
    sample->frames = frames;
    sample->stride = sample->width = sample->height = 0;
    return VIDEO_READ_AUDIO;
}

// A frame from the stream's decoder when it has one ready.
bool Receive(VideoDecoder* d, int stream, VideoReadResult* result, VideoSample* sample) {
    AVCodecContext* context = stream == d->videoIndex ? d->video : d->audio;
    // A negative result is mostly the decoder asking for another packet or being fully flushed.
    // Every error counts as "no frame", and the read loop goes on from there.
    int error = avcodec_receive_frame(context, d->frame);
    if (error < 0) return false;
    *result = stream == d->videoIndex ? TakePicture(d, sample) : TakeSound(d, sample);
    // The sample points into the output buffer, not into the frame, so the frame can be released
    // here.
    av_frame_unref(d->frame);
    return true;
}

} // namespace

VideoDecoder* VideoDecoder_Open(const char* path, VideoStreamInfo* info) {
    // A file that cannot be played is reported by the player; the library stays quiet.
    av_log_set_level(AV_LOG_FATAL);
    auto* d = new VideoDecoder();
    AVDictionary* options = nullptr;
    // http runs on tcp and https on tls over tcp, so the lower protocols must be listed too or the
    // connection is refused.
    av_dict_set(&options, "protocol_whitelist", IsAddress(path) ? "http,https,tcp,tls" : "file", 0);
    // Only containers of one stream each: no play list or concatenation reaches other files.
    av_dict_set(&options, "format_whitelist", kContainers, 0);
    const int opened = avformat_open_input(&d->format, path, nullptr, &options);
    // Entries the library did not use are left in the dictionary, so it is freed whether or not
    // the opening worked.
    av_dict_free(&options);
    if (opened < 0 || avformat_find_stream_info(d->format, nullptr) < 0) {
        VideoDecoder_Close(d);
        return nullptr;
    }
    d->videoIndex = av_find_best_stream(d->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    d->audioIndex = av_find_best_stream(d->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (d->videoIndex >= 0) d->video = OpenCodec(d->format->streams[d->videoIndex]);
    if (d->audioIndex >= 0) d->audio = OpenCodec(d->format->streams[d->audioIndex]);
    // An index without a decoder goes back to -1, so that VideoDecoder_Read skips the stream's
    // packets instead of sending them to a null context.
    if (!d->video) d->videoIndex = -1;
    if (!d->audio) d->audioIndex = -1;
    if (!d->video && !d->audio) {
        VideoDecoder_Close(d);
        return nullptr;
    }
    d->packet = av_packet_alloc();
    d->frame = av_frame_alloc();
    *info = VideoStreamInfo();
    if (d->video) {
        info->width = d->video->width;
        info->height = d->video->height;
    }
    if (d->audio) {
        // More than two channels are mixed down to stereo: 5.1 gives 2, mono stays 1. TakeSound
        // builds its output layout from this count.
        d->audioChannels = d->audio->ch_layout.nb_channels >= 2 ? 2 : 1;
        info->audioRate = d->audio->sample_rate;
        info->audioChannels = d->audioChannels;
    }
    if (d->format->duration != AV_NOPTS_VALUE && d->format->duration > 0)
        info->duration =
            uint64_t(av_rescale_q(d->format->duration, AV_TIME_BASE_Q, kTimeBase100ns));
    info->seekable = d->format->pb && (d->format->pb->seekable & AVIO_SEEKABLE_NORMAL);
    return d;
}

VideoReadResult VideoDecoder_Read(VideoDecoder* d, VideoSample* sample) {
    VideoReadResult result = VIDEO_READ_END;
    for (;;) {
        // One packet can yield several frames, so the decoder fed last is emptied, one frame per
        // call, before another packet is read.
        if (d->draining >= 0) {
            if (Receive(d, d->draining, &result, sample)) return result;
            d->draining = -1;
        }
        if (d->endOfFile) {
            // Both decoders are flushed one after the other, then the file is done.
            for (int stream : {d->videoIndex, d->audioIndex})
                if (stream >= 0 && Receive(d, stream, &result, sample)) return result;
            return VIDEO_READ_END;
        }
        const int error = av_read_frame(d->format, d->packet);
        if (error == AVERROR_EOF) {
            d->endOfFile = true;
            // A null packet tells the decoder that no more input comes, which makes it give out
            // the frames it still holds back.
            if (d->video) avcodec_send_packet(d->video, nullptr);
            if (d->audio) avcodec_send_packet(d->audio, nullptr);
            continue;
        }
        if (error < 0) return VIDEO_READ_ERROR;
        d->resumeAt = d->packet->pos >= 0 ? d->packet->pos + d->packet->size : -1;
        const int stream = d->packet->stream_index;
        if (stream == d->videoIndex || stream == d->audioIndex) {
            AVCodecContext* context = stream == d->videoIndex ? d->video : d->audio;
            const int sent = avcodec_send_packet(context, d->packet);
            // Damaged data does not end playback: the loop carries on with the following packets.
            if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) {
                av_packet_unref(d->packet);
                return VIDEO_READ_ERROR;
            }
            d->draining = stream;
        }
        av_packet_unref(d->packet);
    }
}

bool VideoDecoder_Seek(VideoDecoder* d, uint64_t position) {
    // Clamped first, since a larger value would turn negative in the cast. The target is then in
    // microseconds: 25000000 becomes 2500000.
    const auto at = int64_t(std::min<uint64_t>(position, INT64_MAX));
    const int64_t target = av_rescale_q(at, kTimeBase100ns, AV_TIME_BASE_Q);
    // The target is also the upper limit, so the seek lands at or before it, and the first samples
    // read may be earlier than the position asked for.
    if (avformat_seek_file(d->format, -1, INT64_MIN, target, target, 0) < 0) {
        // The search may have read ahead and dropped what was buffered.
        if (d->resumeAt >= 0 && d->format->pb) avio_seek(d->format->pb, d->resumeAt, SEEK_SET);
        return false;
    }
    // Frames decoded from before the seek must not come out after it. Flushing also lets a decoder
    // that had reached the end take packets again.
    if (d->video) avcodec_flush_buffers(d->video);
    if (d->audio) avcodec_flush_buffers(d->audio);
    if (d->resampler) swr_free(&d->resampler);
    d->draining = -1;
    d->endOfFile = false;
    return true;
}

// Takes null and half-opened decoders, as the free functions used here accept null members.
void VideoDecoder_Close(VideoDecoder* d) {
    if (!d) return;
    sws_freeContext(d->scaler);
    swr_free(&d->resampler);
    av_frame_free(&d->frame);
    av_packet_free(&d->packet);
    avcodec_free_context(&d->video);
    avcodec_free_context(&d->audio);
    avformat_close_input(&d->format);
    delete d;
}
