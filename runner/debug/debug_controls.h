// The game's debug views: views (windows) holding sections holding controls bound to debug
// references. Scripts build them with the dbg_* built-ins; the overlay's DebugView window
// draws them.
#pragma once

#include "runner/code/objects/held_value.h"
#include "runner/core/values/rvalue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct json_object;

class DBGControl {
  public:
    DBGControl();
    DBGControl(const DBGControl&) = delete;
    DBGControl& operator=(const DBGControl&) = delete;
    virtual ~DBGControl() = default;
    virtual void Draw() {}
    // Adds the referenced value to the object under the reference's name when it resolves.
    virtual void SaveValue(json_object*) {}
    // Writes the value when the member name is the reference's name.
    virtual void LoadValue(const char*, json_object*) {}

    DBGControl* next = nullptr;
    DBGControl* previous = nullptr;
    int32_t fullWidth = 0;
    int32_t id;
};

// A control with a label and one reference; the value controls save and load it.
class DBGValueControl : public DBGControl {
  public:
    DBGValueControl(std::string label, int32_t ref) : label(std::move(label)), ref(ref) {}
    void SaveValue(json_object* object) override;
    void LoadValue(const char* member, json_object* value) override;
    std::string label;
    int32_t ref;
};

class DBGButton : public DBGControl {
  public:
    DBGButton(std::string label, int32_t ref, int32_t width, int32_t height);
    void Draw() override;
    std::string label;
    int32_t ref, width, height;
};

class DBGCheckBox : public DBGValueControl {
  public:
    using DBGValueControl::DBGValueControl;
    void Draw() override;
};

class DBGColour : public DBGValueControl {
  public:
    using DBGValueControl::DBGValueControl;
    void Draw() override;
};

class DBGDropDown_GCProxy;

class DBGDropDown : public DBGValueControl {
  public:
    using DBGValueControl::DBGValueControl;
    ~DBGDropDown() override;
    void Draw() override;
    // Keeps a copy of an item's value, which the collector then reaches through the drop-down.
    void AddValue(const RValue* value);
    // Item i writes values[i] (array form) or the number i (string form).
    bool arrayForm = false;
    std::vector<std::string> names;
    std::vector<std::unique_ptr<CHeldValue>> values;
    // The collected stand-in that marks the values; made by the first array, struct or method.
    DBGDropDown_GCProxy* proxy = nullptr;
};

class DBGSameLine : public DBGControl {
  public:
    DBGSameLine() { fullWidth = 1; }
    void Draw() override;
};

class DBGSlider : public DBGValueControl {
  public:
    DBGSlider(std::string label, int32_t ref, double minimum, double maximum, double step)
        : DBGValueControl(std::move(label), ref), minimum(minimum), maximum(maximum), step(step) {}
    void Draw() override;
    double minimum, maximum, step;
};

class DBGSliderInt : public DBGSlider {
  public:
    using DBGSlider::DBGSlider;
    void Draw() override;
};

class DBGSprite : public DBGControl {
  public:
    DBGSprite(std::string label, int32_t spriteRef, int32_t frameRef, int32_t width,
              int32_t height);
    void Draw() override;
    void SaveValue(json_object* object) override;
    void LoadValue(const char* member, json_object* value) override;
    std::string label;
    int32_t spriteRef, frameRef, width, height;
};

// A text: the label without a reference, else the referenced value.
class DBGText : public DBGControl {
  public:
    DBGText(std::string label, int32_t ref) : label(std::move(label)), ref(ref) { fullWidth = 1; }
    void Draw() override;
    std::string label;
    int32_t ref;
};

class DBGTextSeparator : public DBGText {
  public:
    using DBGText::DBGText;
    void Draw() override;
};

constexpr int32_t DBG_TEXT_INPUT_SIZE = 1024;
enum DBGTextKind : int32_t { DBG_TEXT_STRING = 1, DBG_TEXT_INTEGER = 2, DBG_TEXT_REAL = 3 };

class DBGTextInput : public DBGValueControl {
  public:
    DBGTextInput(std::string label, int32_t ref, int32_t kind)
        : DBGValueControl(std::move(label), ref), kind(kind) {}
    void Draw() override;
    char buffer[DBG_TEXT_INPUT_SIZE] = {};
    int32_t kind;
};

class DBGWatch : public DBGValueControl {
  public:
    using DBGValueControl::DBGValueControl;
    void Draw() override;
};

class DBGSection : public DBGControl {
  public:
    DBGSection(std::string name, bool open) : name(std::move(name)), openByDefault(open) {}
    ~DBGSection() override;
    void Draw() override;
    void Append(DBGControl* control);
    // The section's values as pretty-printed JSON, and a JSON object's values written back.
    std::string CopyValues();
    void PasteValues(const char* text);
    std::string name;
    DBGControl* first = nullptr;
    DBGControl* last = nullptr;
    bool openByDefault;
};

class DBGView : public DBGControl {
  public:
    DBGView(std::string name, bool visible, int32_t x, int32_t y, int32_t width, int32_t height)
        : name(std::move(name)), visible(visible), x(x), y(y), width(width), height(height) {}
    ~DBGView() override;
    void Draw() override;
    std::string name;
    bool visible;
    bool collapsed = false;
    int32_t x, y, width, height;
    DBGSection* first = nullptr;
    DBGSection* last = nullptr;
};

// The views, in creation order.
DBGView* DebugViews_First();
// A new view, last in the list; shows the overlay with the DebugView window.
DBGView* DBGView_Create(const char* name, bool visible, int32_t x, int32_t y, int32_t width,
                        int32_t height);
// A new section in the last view (a "Default" view made first when there is none).
DBGSection* DBGSection_Create(const char* name, bool open);
// Adds the control to the last section of the last view, making "Default" ones as needed.
void DebugViews_AddControl(DBGControl* control);
bool DBGView_Exists(const DBGView* view);
bool DBGSection_Exists(const DBGSection* section);
// Removes and destroys them when they are in the lists.
void DBGView_Delete(const DBGView* view);
void DBGSection_Delete(const DBGSection* section);
// Destroys every view (a new overlay starts with none).
void DebugViews_Clear();
