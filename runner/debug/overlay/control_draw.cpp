// Drawing the debug views' controls and writing their edits back through the references.
#include "runner/code/objects/rvalue_callable.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_compare.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/rvalue_to_string.h"
#include "runner/debug/debug_controls.h"
#include "runner/debug/debug_refs.h"
#include "runner/debug/overlay/overlay_state.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/gfx/textures/texture_table.h"

#include <imgui.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The value of a reference for one draw; unresolved leaves it undefined.
struct Value {
    // The kind is set before the lookup so that the destructor has a valid value to free even when
    // nothing is fetched. A negative reference means none is bound, and the lookup is then
    // skipped.
    explicit Value(int32_t ref) {
        value.kind = VALUE_UNDEFINED;
        resolved = ref >= 0 && DebugRef_Get(ref, &value);
    }
    ~Value() { RValue_Free(&value); }
    // A copy would share the value's contents, and both destructors would free them.
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    RValue value{};
    bool resolved = false;
};

// The hidden widget label: the control's address, so equal labels never clash.
struct HiddenLabel {
    // ImGui displays nothing from "##" on but still hashes it into the widget's ID. The text lies
    // inside the object, so a temporary HiddenLabel lasts just long enough for the widget call it
    // is passed to.
    explicit HiddenLabel(const void* control) { std::snprintf(text, sizeof text, "##%p", control); }
    char text[32];
};

// The label in the first column; the widget follows in the second, disabled while unresolved.
void Label(const std::string& label) {
    ImGui::TextUnformatted(label.c_str());
    ImGui::NextColumn();
}

// Pass the same condition that decided BeginDisabled, or ImGui's disabled stack is left
// unbalanced. The column step then brings the next control back to the label column.
void EndWidget(bool disabled) {
    if (disabled) ImGui::EndDisabled();
    ImGui::NextColumn();
}

// The value is a local that lasts for the call only; a real owns nothing, so there is nothing to
// free after the write.
void SetReal(int32_t ref, double number) {
    RValue v{};
    v.val = number;
    v.kind = VALUE_REAL;
    DebugRef_Set(ref, &v);
}

void SetInt64(int32_t ref, int64_t number) {
    RValue v{};
    v.v64 = number;
    v.kind = VALUE_INT64;
    DebugRef_Set(ref, &v);
}

// Stepped sliders run over positions 0 to the number of steps.
bool Stepped(double step) {
    // A step of zero or less selects the continuous slider, which also keeps the divisions by step
    // away from zero.
    return step > 0;
}

} // namespace

void DBGButton::Draw() {
    if (ref < 0) return;
    Value v(ref);
    const bool usable = v.resolved && RValue_IsCallable(&v.value);
    if (!usable) ImGui::BeginDisabled();
    // The click only queues the callable, since v is freed when this method returns and script
    // code should not run in the middle of an ImGui frame.
    if (ImGui::Button(label.c_str(), ImVec2(float(width), float(height))) && usable)
        DebugView_QueueCall(&v.value);
    if (!usable) ImGui::EndDisabled();
}

void DBGCheckBox::Draw() {
    Label(label);
    Value v(ref);
    if (!v.resolved) ImGui::BeginDisabled();
    bool ticked = v.resolved && RValue_ToBool(&v.value);
    if (ImGui::Checkbox(HiddenLabel(this).text, &ticked)) {
        RValue b{};
        b.val = ticked ? 1 : 0;
        b.kind = VALUE_BOOL;
        DebugRef_Set(ref, &b);
    }
    EndWidget(!v.resolved);
}

void DBGColour::Draw() {
    Label(label);
    Value v(ref);
    if (!v.resolved) ImGui::BeginDisabled();
    // Red is the lowest byte, then green, then blue: 0xFF8000 gives red 0, green 128 / 255 and
    // blue 1. An unresolved reference shows white.
    const uint32_t packed = v.resolved ? uint32_t(RValue_ToInt32(&v.value)) : 0xFFFFFFFF;
    float rgb[3] = {float(packed & 0xFF) / 255.0f, float((packed >> 8) & 0xFF) / 255.0f,
                    float((packed >> 16) & 0xFF) / 255.0f};
    if (ImGui::ColorEdit3(HiddenLabel(this).text, rgb, ImGuiColorEditFlags_NoAlpha)) {
        const auto channel = [](float c) { return int64_t(c * 255.0f); };
        // The editor handles three channels, so the top byte is taken from the old value and put
        // back unchanged. The sum is 64-bit because a top byte of 128 or more exceeds a signed
        // 32-bit integer.
        SetInt64(ref, channel(rgb[0]) + channel(rgb[1]) * 256 + channel(rgb[2]) * 65536 +
                          int64_t(packed >> 24) * 16777216);
    }
    EndWidget(!v.resolved);
}

void DBGDropDown::Draw() {
    Label(label);
    Value v(ref);
    if (!v.resolved) ImGui::BeginDisabled();
    int selected = 0;
    // The first match wins. The array form compares with the stored values, the other form with
    // the index itself, so a value of 2 selects the third name. Without a match the selection
    // stays at 0 and the first name is the preview.
    for (int i = 0; v.resolved && i < int(names.size()); ++i) {
        const bool equal = arrayForm ? RValue_Compare(&v.value, values[size_t(i)]->Get(),
                                                      g_MathEpsilon, false) == 0
                                     : RValue_ToReal(&v.value) == double(i);
        if (equal) {
            selected = i;
            break;
        }
    }
    // An empty list has no entry 0 to read.
    const char* preview = names.empty() ? "" : names[size_t(selected)].c_str();
    if (ImGui::BeginCombo(HiddenLabel(this).text, preview, ImGuiComboFlags_HeightSmall)) {
        for (int i = 0; i < int(names.size()); ++i) {
            // The index goes into the ID so that entries with equal names remain separate items.
            ImGui::PushID(i);
            if (ImGui::Selectable(names[size_t(i)].c_str(), i == selected)) {
                // The array form writes the stored value, so values needs an entry for each name;
                // the other form writes the index as a real.
                if (arrayForm)
                    DebugRef_Set(ref, values[size_t(i)]->Get());
                else
                    SetReal(ref, double(i));
            }
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    EndWidget(!v.resolved);
}

void DBGSameLine::Draw() {
    ImGui::SameLine();
}

void DBGSlider::Draw() {
    Label(label);
    Value v(ref);
    if (!v.resolved) ImGui::BeginDisabled();
    const double value = v.resolved ? RValue_ToReal(&v.value) : 0;
    if (!Stepped(step)) {
        float f = float(value);
        if (ImGui::SliderFloat(HiddenLabel(this).text, &f, float(minimum), float(maximum), "%.3f"))
            SetReal(ref, double(f));
    } else {
        char shown[64];
        // This text is handed to SliderInt as its format, so the slider shows the real value
        // instead of the position. It is printed digits without a percent sign, so ImGui finds no
        // conversion in it.
        std::snprintf(shown, sizeof shown, "%.3f", value);
        // With minimum 0, maximum 10 and step 2.5, a value of 5 is position 2 of 4, and dragging
        // to 3 writes 7.5. A value between steps takes the lower position and is left alone until
        // the slider is moved.
        int position = int(std::trunc((value - minimum) / step));
        // A last partial step is dropped: from 0 to 1 in steps of 0.3 there are 3 positions, and
        // the highest value is 0.9.
        const int positions = int(std::trunc((maximum - minimum) / step));
        if (ImGui::SliderInt(HiddenLabel(this).text, &position, 0, positions, shown))
            SetReal(ref, double(float(minimum + double(position) * step)));
    }
    EndWidget(!v.resolved);
}

void DBGSliderInt::Draw() {
    Label(label);
    Value v(ref);
    if (!v.resolved) ImGui::BeginDisabled();
    const double value = v.resolved ? RValue_ToReal(&v.value) : 0;
    if (!Stepped(step)) {
        int i = int(value);
        if (ImGui::SliderInt(HiddenLabel(this).text, &i, int(minimum), int(maximum), "%d"))
            SetReal(ref, double(i));
    } else {
        char shown[32];
        std::snprintf(shown, sizeof shown, "%d", int(value));
        int position = int(std::trunc((value - minimum) / step));
        const int positions = int(std::trunc((maximum - minimum) / step));
        // Both parts are cut to whole numbers, so the result is whole: minimum 1, step 3 and
        // position 2 give 1 + 6 = 7, which reads back as position 2.
        if (ImGui::SliderInt(HiddenLabel(this).text, &position, 0, positions, shown))
            SetReal(ref, std::trunc(minimum) + std::trunc(double(position) * step));
    }
    EndWidget(!v.resolved);
}

void DBGSprite::Draw() {
    Label(label);
    Value sprite(spriteRef);
    Value frame(frameRef);
    CSprite* s =
        sprite.resolved && frame.resolved ? Sprite_Get(RValue_ToInt32(&sprite.value)) : nullptr;
    // The count divides below and the entry list's size does too, so neither may be zero.
    if (s && s->frameCount > 0 && !s->frameTPEs.empty()) {
        const int32_t count = s->frameCount;
        // Wraps the frame in both directions. With 4 frames, 5 becomes 1, and -1 becomes (-1 + 4)
        // % 4 = 3.
        const int32_t index = ((RValue_ToInt32(&frame.value) % count) + count) % count;
        ImGui::Text("%s - frame %d/%d", s->name ? s->name : "", index, count);
        // The second remainder keeps the index in range when there are fewer entries than frames.
        const TPE* tpe = s->frameTPEs[size_t(index) % s->frameTPEs.size()];
        const TextureRecord* page = tpe ? GR_Texture_GetEntry(tpe->texture) : nullptr;
        // A null entry gives a null page, so this test also protects the reads through tpe. The
        // positive width is needed for the division in the height.
        if (page && page->gpu && tpe->targetWidth > 0) {
            const float shownWidth = width > 0 ? float(width) : float(tpe->targetWidth);
            // Without a height of its own the image keeps its proportions: a 64 by 32 entry shown
            // 128 wide becomes 32 * 128 / 64 = 64 high.
            const float shownHeight =
                height > 0 ? float(height)
                           : float(tpe->targetHeight * int32_t(shownWidth) / tpe->targetWidth);
            const ImVec2 before = ImGui::GetCursorPos();
            ImGui::SetCursorPos(ImVec2(before.x + tpe->xOffset, before.y + tpe->yOffset));
            // The corners are page pixels scaled by the page's inverse size into the fractions
            // ImGui takes as texture coordinates.
            ImGui::Image(page->gpu, ImVec2(shownWidth, shownHeight),
                         ImVec2(tpe->x * page->invWidth, tpe->y * page->invHeight),
                         ImVec2((tpe->x + tpe->targetWidth) * page->invWidth,
                                (tpe->y + tpe->targetHeight) * page->invHeight));
            // Measured from the position before the offset, so the frame's offset moves the
            // picture without adding to the space it takes up.
            ImGui::SetCursorPos(ImVec2(before.x + shownWidth, before.y + shownHeight));
        }
    }
    // Runs even when no image was drawn, so the next label starts in the first column.
    ImGui::NextColumn();
}

void DBGText::Draw() {
    // A negative reference marks fixed text: the label itself is shown.
    if (ref < 0) {
        ImGui::TextUnformatted(label.c_str());
        return;
    }
    Value v(ref);
    ImGui::TextUnformatted(v.resolved ? RValue_ToText(&v.value).c_str() : "Unable to evaluate");
}

void DBGTextSeparator::Draw() {
    // The label is only the default; a bound reference replaces it with its current value.
    std::string text = label;
    if (ref >= 0) {
        Value v(ref);
        text = v.resolved ? RValue_ToText(&v.value) : "Unable to evaluate";
    }
    ImGui::Separator();
    ImGui::TextUnformatted(text.c_str());
    ImGui::Separator();
}

void DBGTextInput::Draw() {
    Label(label);
    Value v(ref);
    if (!v.resolved) ImGui::BeginDisabled();
    const std::string text = !v.resolved || v.value.Kind() == VALUE_UNSET ? std::string("unset")
                                                                          : RValue_ToText(&v.value);
    // The buffer is refilled on each draw. This does not disturb typing, because ImGui edits its
    // own copy while the field is active. strncpy leaves out the terminator when the text fills
    // the space, hence the next line.
    std::strncpy(buffer, text.c_str(), DBG_TEXT_INPUT_SIZE - 2);
    buffer[DBG_TEXT_INPUT_SIZE - 2] = 0;
    // Without an Enter flag this is true on each edit, so the reference follows the typing. In the
    // numeric kinds, text without leading digits is written as 0, and "12ab" as 12 in the integer
    // kind.
    if (ImGui::InputText(HiddenLabel(this).text, buffer, DBG_TEXT_INPUT_SIZE - 1)) {
        if (kind == DBG_TEXT_INTEGER) {
            SetInt64(ref, std::strtoll(buffer, nullptr, 10));
        } else if (kind == DBG_TEXT_REAL) {
            SetReal(ref, std::strtod(buffer, nullptr));
        } else {
            RValue s{};
            RValue_InitString(&s, buffer);
            DebugRef_Set(ref, &s);
            // The string made here belongs to this block and is released once the reference has
            // been set.
            RValue_Free(&s);
        }
    }
    EndWidget(!v.resolved);
}

void DBGWatch::Draw() {
    Label(label);
    Value v(ref);
    // Read-only, so there is no widget to disable and an unresolved reference shows a message
    // instead.
    ImGui::TextUnformatted(v.resolved ? RValue_ToText(&v.value).c_str() : "Unable to evaluate");
    ImGui::NextColumn();
}
