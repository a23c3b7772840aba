// The input dialogs through the dialog layer. A blocking dialog is answered before the call that
// opens it returns. An asynchronous request's dialog is modeless: the game runs on, each frame
// looks for its answer, the answer waits in the request list for the next asynchronous stage,
// and the next queued dialog opens once it has been delivered.
#include "runner/input/input_query.h"

#include "platform/dialog/dialog.h"
#include "platform/dialog/dialog_modeless.h"
#include "platform/dialog/dialog_prompt.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/core/threads/lock_guard.h"
#include "runner/data/ds/ds_map_api.h"
#include "runner/gfx/window/window_display.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// The longest text kept, in bytes.
constexpr size_t kTextLimit = 8193;

// Runs text, question, message and login dialogs, either blocking or as queued requests. Queue
// links a request into g_queue and InputQuery_ShowNext opens the oldest, whose answer
// InputQuery_Poll looks for. Collect and Finish store the answer in the request and mark it
// complete. On delivery its Done function turns the answer into a map, and Advance opens the next
// dialog. g_queue keeps just the order of dialogs; answers find their request by id in RequestList
// under the HTTP mutex.
std::string g_caption;
// Newest first; the oldest is the one on screen.
DIALOG_REQ_CONTEXT* g_queue = nullptr;

// A plain memset here could be optimised away as a dead store; explicit_bzero is not. It must run
// before clear, which sets the size to 0.
void Wipe(std::string& text) {
    explicit_bzero(text.data(), text.size());
    text.clear();
}

std::string Cut(const char* text) {
    std::string copy = text ? text : "";
    if (copy.size() > kTextLimit) copy.resize(kTextLimit);
    return copy;
}

bool Prompt(const char* caption, const char* prompt, std::string& line) {
    if (g_RunnerSettings.headless) return false;
    const bool answered = OsDialog_Prompt(caption, prompt, line);
    if (line.size() > kTextLimit) line.resize(kTextLimit);
    return answered;
}

// size is the block's capacity; length is a separate number for the Done function, which for a
// login is the user name's length. The text's terminator is not copied: "ab" with size 3 copies 2
// bytes.
void SetData(HTTP_REQ_CONTEXT* request, const std::string& text, int32_t size, int32_t length) {
    MemoryManager::Free(request->data);
    request->data =
        static_cast<uint8_t*>(MemoryManager::Alloc(size_t(size), __FILE__, __LINE__, true));
    std::memcpy(request->data, text.data(), std::min(text.size(), size_t(size)));
    request->dataCapacity = size;
    request->dataLength = length;
}

// RequestList can also hold requests that are not dialogs, so the type is tested as well as the
// id. Callers hold the HTTP mutex.
DIALOG_REQ_CONTEXT* FindRequest(int32_t id) {
    for (HTTP_REQ_CONTEXT* r = RequestList; r; r = r->next)
        if (r->id == id && dynamic_cast<DIALOG_REQ_CONTEXT*>(r))
            return static_cast<DIALOG_REQ_CONTEXT*>(r);
    return nullptr;
}

// Walks the links rather than the nodes, so the head needs no special case. A request not in the
// queue is left alone, which lets the destructor call this after Advance already has.
void Unqueue(DIALOG_REQ_CONTEXT* request) {
    for (DIALOG_REQ_CONTEXT** at = &g_queue; *at; at = &(*at)->nextDialog)
        if (*at == request) {
            *at = request->nextDialog;
            return;
        }
}

std::string DataText(const HTTP_REQ_CONTEXT* request, int32_t length) {
    if (!request->data || length <= 0) return "";
    return std::string(reinterpret_cast<const char*>(request->data),
                       strnlen(reinterpret_cast<const char*>(request->data), size_t(length)));
}

// Removes the delivered request from the queue and opens the next dialog.
void Advance(HTTP_REQ_CONTEXT* request) {
    // Must come before ShowNext: an answered request has dialog 0, so while still queued it would
    // be opened a second time.
    Unqueue(static_cast<DIALOG_REQ_CONTEXT*>(request));
    InputQuery_ShowNext();
}

// The answer "12 apples" gives that text as result, value 12 and status 1; a cancelled dialog
// gives an empty result, value 0 and status 0.
int32_t InputDone(HTTP_REQ_CONTEXT* request, void*, int32_t* map) {
    const std::string text = DataText(request, request->dataLength);
    *map = DsMap_Create(4, "id", double(request->id), nullptr, "result", 0.0, text.c_str(), "value",
                        InputQuery_LeadingNumber(text.c_str()), nullptr, "status",
                        double(request->httpStatus), nullptr);
    Advance(request);
    return ASYNC_EVENT_DIALOG;
}

int32_t QuestionDone(HTTP_REQ_CONTEXT* request, void*, int32_t* map) {
    const std::string text = DataText(request, request->dataLength);
    *map = DsMap_Create(4, "id", double(request->id), nullptr, "result", 0.0, text.c_str(), "value",
                        double(request->httpStatus), nullptr, "status", double(request->httpStatus),
                        nullptr);
    Advance(request);
    return ASYNC_EVENT_DIALOG;
}

int32_t MessageDone(HTTP_REQ_CONTEXT* request, void*, int32_t* map) {
    *map = DsMap_Create(2, "id", double(request->id), nullptr, "status", 1.0, nullptr);
    Advance(request);
    return ASYNC_EVENT_DIALOG;
}

// The user name and the password are handed over in the map; the request's copy is wiped.
int32_t LoginDone(HTTP_REQ_CONTEXT* request, void*, int32_t* map) {
    std::string whole;
    if (request->data && request->dataCapacity > 0)
        whole.assign(reinterpret_cast<const char*>(request->data),
                     size_t(request->dataCapacity - 1));
    // For user ann and password xyz the block holds ann, a zero byte and xyz: whole has 7 bytes
    // and userLength is 3, so the password starts at 4. Splitting by length rather than by a
    // search keeps a # inside either part intact. The clamps keep substr within whole.
    const size_t userLength = std::min(size_t(std::max(request->dataLength, 0)), whole.size());
    std::string user = whole.substr(0, userLength);
    std::string password = userLength < whole.size() ? whole.substr(userLength + 1) : "";
    *map = DsMap_Create(4, "id", double(request->id), nullptr, "username", 0.0, user.c_str(),
                        "password", 0.0, password.c_str(), "status", double(request->httpStatus),
                        nullptr);
    // Covers the full capacity, because dataLength spans just the user name.
    if (request->data) explicit_bzero(request->data, size_t(request->dataCapacity));
    Wipe(whole);
    Wipe(password);
    Advance(request);
    return ASYNC_EVENT_DIALOG;
}

// Called while the base class is being constructed, before dialogKind is set, so it takes the kind
// as a parameter.
RequestProcess ProcessOf(int32_t kind) {
    switch (kind) {
    case DIALOG_TEXT:
        return InputDone;
    case DIALOG_QUESTION:
        return QuestionDone;
    case DIALOG_MESSAGE:
        return MessageDone;
    default:
        return LoginDone;
    }
}

int32_t Queue(int32_t kind, const char* caption, const char* prompt, const char* defaultText) {
    GR_D3D_BeforeModalDialog();
    auto* request = new DIALOG_REQ_CONTEXT(kind, caption, prompt, defaultText);
    const int32_t id = request->id;
    // Read before the request is linked in. An empty queue opens the dialog at once; otherwise
    // Advance opens it after those ahead of it are delivered.
    const bool idle = g_queue == nullptr;
    request->nextDialog = g_queue;
    g_queue = request;
    if (idle) InputQuery_ShowNext();
    return id;
}

// The oldest queued request: the one on screen.
DIALOG_REQ_CONTEXT* Oldest() {
    DIALOG_REQ_CONTEXT* request = g_queue;
    while (request && request->nextDialog)
        request = request->nextDialog;
    return request;
}

OsDialogKind KindOf(int32_t kind) {
    switch (kind) {
    case DIALOG_TEXT:
        return OsDialogKind::Prompt;
    case DIALOG_QUESTION:
        return OsDialogKind::Question;
    case DIALOG_MESSAGE:
        return OsDialogKind::Message;
    default:
        return OsDialogKind::Login;
    }
}

// Completes the request with its dialog's answer.
void Finish(DIALOG_REQ_CONTEXT* request, bool accepted, std::string (&fields)[OS_DIALOG_FIELDS]) {
    for (std::string& field : fields)
        if (field.size() > kTextLimit) field.resize(kTextLimit);
    switch (request->dialogKind) {
    case DIALOG_TEXT:
        InputQuery_Complete(request->id, accepted ? 1 : 0, accepted ? fields[0] : "");
        break;
    case DIALOG_QUESTION:
        RunnerConsole->Output(accepted ? "Finished dialog - IDOK\n"
                                       : "Finished dialog - IDCANCEL\n");
        InputQuery_Complete(request->id, accepted ? 1 : 0, accepted ? "1" : "");
        break;
    case DIALOG_MESSAGE:
        InputQuery_Complete(request->id, 1, "OK");
        break;
    default: {
        std::string text;
        int32_t userLength = 0;
        if (accepted) {
            // The # holds the place between the two parts; InputQuery_CompleteLogin overwrites it
            // with a zero byte when the user name is not empty.
            text = fields[0] + "#" + fields[1];
            userLength = int32_t(fields[0].size());
        }
        InputQuery_CompleteLogin(request->id, userLength, text);
        Wipe(text);
        break;
    }
    }
    for (std::string& field : fields)
        Wipe(field);
}

// Takes the answer of the request's dialog once it has one.
void Collect(DIALOG_REQ_CONTEXT* request) {
    std::string fields[OS_DIALOG_FIELDS];
    const OsDialogState state = OsDialog_Poll(request->dialog, fields);
    if (state == OsDialogState::Open) return;
    OsDialog_Close(request->dialog);
    // Cleared before Finish so that neither Poll nor the destructor uses the closed handle again.
    request->dialog = 0;
    Finish(request, state == OsDialogState::Accepted, fields);
}

} // namespace

// A login passes the user name as the caption and the password as the prompt. hasDefault tells a
// null default from an empty one, which Cut makes equal.
DIALOG_REQ_CONTEXT::DIALOG_REQ_CONTEXT(int32_t kind, const char* captionText,
                                       const char* promptText, const char* defaultAnswer)
    : HTTP_REQ_CONTEXT(nullptr, 0, ProcessOf(kind), nullptr, nullptr, false),
      caption(Cut(captionText)), prompt(Cut(promptText)), defaultText(Cut(defaultAnswer)),
      hasDefault(defaultAnswer != nullptr), dialogKind(kind) {}

// Also serves a request that was never delivered: it closes a dialog still open and takes itself
// out of the queue. data is wiped here because this body runs before the base destructor.
DIALOG_REQ_CONTEXT::~DIALOG_REQ_CONTEXT() {
    if (data) explicit_bzero(data, size_t(dataCapacity));
    Wipe(caption);
    Wipe(prompt);
    Wipe(defaultText);
    if (dialog) OsDialog_Close(dialog);
    Unqueue(this);
}

// Takes an optional sign, digits and one decimal point with digits: -12.5abc gives -12.5, 1e5
// gives 1, .5 gives 0.5, and text with no number in front gives 0. text must not be null.
double InputQuery_LeadingNumber(const char* text) {
    const char* p = text;
    if (*p == '+' || *p == '-') ++p;
    const char* digits = p;
    while (*p >= '0' && *p <= '9')
        ++p;
    if (*p == '.') {
        ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
    }
    if (p == digits || (p == digits + 1 && *digits == '.')) return 0;
    // strtod would itself take exponents, hex and inf, so it gets just the part scanned above.
    return std::strtod(std::string(text, size_t(p - text)).c_str(), nullptr);
}

void InputQuery_SetCaption(const char* caption) {
    g_caption = caption ? caption : "";
}

bool InputQuery_Show(const char* prompt, const char* defaultText, std::string& out) {
    GR_D3D_BeforeModalDialog();
    std::string line = Cut(defaultText);
    if (!Prompt(g_caption.c_str(), prompt, line)) return false;
    out = line;
    return true;
}

bool InputQuery_Question(const char* question) {
    GR_D3D_BeforeModalDialog();
    if (g_RunnerSettings.headless) return false;
    const bool yes = OsDialog_Question(g_caption.c_str(), question) == IDYES;
    RunnerConsole->Output(yes ? "Finished dialog - IDOK\n" : "Finished dialog - IDCANCEL\n");
    return yes;
}

int32_t InputQuery_Async(const char* prompt, const char* defaultText) {
    return Queue(DIALOG_TEXT, g_caption.c_str(), prompt, defaultText ? defaultText : "");
}

int32_t InputQuery_QuestionAsync(const char* question) {
    return Queue(DIALOG_QUESTION, g_caption.c_str(), question, nullptr);
}

int32_t InputQuery_MessageAsync(const char* message) {
    return Queue(DIALOG_MESSAGE, g_caption.c_str(), message, nullptr);
}

int32_t InputQuery_LoginAsync(const char* user, const char* password) {
    return Queue(DIALOG_LOGIN, user, password, nullptr);
}

void InputQuery_ShowNext() {
    DIALOG_REQ_CONTEXT* request = Oldest();
    if (!request || request->dialog) return;
    // Headless answers as if declined, without a window, though a message still completes with 1
    // and OK. The request stays queued until it is delivered.
    if (g_RunnerSettings.headless) {
        std::string none[OS_DIALOG_FIELDS];
        Finish(request, false, none);
        return;
    }
    OsDialogRequest dialog;
    dialog.kind = KindOf(request->dialogKind);
    dialog.caption = request->dialogKind == DIALOG_LOGIN ? "Login" : request->caption;
    if (request->dialogKind == DIALOG_LOGIN) {
        dialog.fields[0] = request->caption;
        dialog.fields[1] = request->prompt;
        // The dialog description now holds the password, so the queued copy goes; that second copy
        // is wiped once OsDialog_Open has returned.
        Wipe(request->prompt);
    } else {
        dialog.text = request->prompt;
        dialog.fields[0] = request->defaultText;
    }
    request->dialog = OsDialog_Open(dialog);
    Wipe(dialog.fields[1]);
    // Without a window system the dialog is answered at once.
    Collect(request);
}

void InputQuery_Poll() {
    DIALOG_REQ_CONTEXT* request = Oldest();
    if (request && request->dialog) Collect(request);
}

void InputQuery_Complete(int32_t id, int32_t value, const std::string& text) {
    LockGuard lock(HttpMutex_Get());
    DIALOG_REQ_CONTEXT* request = FindRequest(id);
    if (!request) return;
    const auto size = int32_t(text.size() + 1);
    SetData(request, text, size, size);
    request->httpStatus = value;
    // Set last, after data and httpStatus and under the lock, so a reader holding the lock finds a
    // complete answer.
    request->status = REQUEST_COMPLETE;
}

void InputQuery_CompleteLogin(int32_t id, int32_t userLength, std::string& text) {
    LockGuard lock(HttpMutex_Get());
    DIALOG_REQ_CONTEXT* request = FindRequest(id);
    if (!request) return;
    SetData(request, text, int32_t(text.size() + 1), userLength);
    int32_t value = userLength;
    // For ann#xyz, userLength 3 puts the zero byte at index 3 over the #, and httpStatus becomes
    // 4, the index where the password starts. A cancelled login arrives with 0 and keeps status 0.
    if (userLength != 0) {
        request->data[userLength] = '\0';
        value = userLength + 1;
    }
    request->httpStatus = value;
    request->status = REQUEST_COMPLETE;
}

// Forgets the order without deleting the requests; a destructor run afterwards finds nothing to
// unlink.
void InputQuery_Reset() {
    g_queue = nullptr;
}
