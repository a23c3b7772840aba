// A current audio-layer context on a device record that runs no thread.
#pragma once

#include "runner/audio/mixer/vval.h"
#include "runner/audio/mixer/vval_device.h"

#include <gtest/gtest.h>

#include <memory>

class AudioLayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The record is made directly instead of being opened as a device, so the test itself must
        // set the channel layout, here before the context is made from it.
        device = std::make_unique<ALCdevice_struct>();
        VVAL_SetupChannelLayout(device.get());
        context = vvalcCreateContext(device.get());
        vvalcMakeContextCurrent(context);
        Audio_GetALError();
    }

    void TearDown() override {
        // The context stops being current before it is destroyed, so no current pointer is left to
        // freed memory.
        vvalcMakeContextCurrent(nullptr);
        vvalcDestroyContext(context);
        Audio_GetALError();
    }

    uint32_t NewSource() {
        uint32_t id = 0;
        vvalGenSources(1, &id);
        return id;
    }

    // A buffer over the caller's samples.
    uint32_t NewBuffer(int32_t format, const void* data, int32_t size, int32_t frequency) {
        uint32_t id = 0;
        vvalGenBuffers(1, &id);
        vvalBufferData(id, format, data, size, frequency);
        return id;
    }

    VVAL_Source* Source(uint32_t id) { return VVAL_FindSource(context, id); }

    // Destroyed with the fixture, after TearDown, so the device outlives the context made on it.
    std::unique_ptr<ALCdevice_struct> device;
    VVAL_Context* context = nullptr;
};
