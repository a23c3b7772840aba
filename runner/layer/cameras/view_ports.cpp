// The views of the current room as drawn in the last frame, and the conversions between window
// pixels and room coordinates through them (letterboxing included).
#include "runner/layer/cameras/view_ports.h"

#include <algorithm>
#include <cmath>

#include "runner/core/values/double_saturate.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/gfx/window/window_display.h"
#include "runner/input/io_state.h"
#include "runner/layer/cameras/camera_manager.h"
#include "runner/layer/pass/application_surface.h"
#include "runner/run/rooms/room.h"

// Keeps one record for each view of where its port lies and which camera fills it, and uses the
// records to turn window points into room coordinates and to place room points in a port.
// Run_UpdateViews refreshes that state: it updates the cameras, rewrites the records and derives
// the port scale, and the conversions work with what its last run left. A pointer query goes from
// window point to port units, then to a view, then through the inverse matrix of that view's
// camera. Room_FitWindowToViews reads the room's views directly, and the monitor search depends on
// its arguments alone.
float g_ViewPortScaleX = 1.0f;
float g_ViewPortScaleY = 1.0f;
int32_t g_ViewCurrent = 0;

namespace {

// Devices 0 to 9 are accepted; DeviceMouseRoom tests this before it indexes the arrays of
// g_IOState.
constexpr int32_t kMouseDevices = 10;

ViewPortRecord g_records[VIEW_PORT_RECORDS];
// The number of records with active set. ViewPort_Record and ViewPort_Clear change it only when a
// flag flips, so recording or clearing a view twice does not skew it.
int32_t g_activeCount = 0;

// The size the views are scaled onto: the application surface's, or the back buffer's.
float SurfaceWidth() {
    return static_cast<float>(g_ApplicationSurface.width);
}

float SurfaceHeight() {
    return static_cast<float>(g_ApplicationSurface.height);
}

// The letterbox offsets of the application surface in the back buffer.
void LetterboxOffsets(int32_t& ox, int32_t& oy) {
    ox = oy = 0;
    if (!g_DisplayDevice.keepAspect || !g_ApplicationSurface.inUse) return;
    const float sw = SurfaceWidth();
    const float sh = SurfaceHeight();
    // A surface without a size gets no bars; the divisions below need both sizes above zero.
    if (sw <= 0 || sh <= 0) return;
    const float aspect = sw / sh;
    const float w = static_cast<float>(g_DisplayDevice.backBufferWidth);
    const float h = static_cast<float>(g_DisplayDevice.backBufferHeight);
    // At most one axis gets bars. A 400 by 200 surface (aspect 2) in a 1000 by 800 back buffer
    // would be 500 high at full width; 800 is more, so oy = (800 - 500) / 2 = 150.
    if (h > w / aspect)
        oy = static_cast<int32_t>((h - w * sh / sw) * 0.5f);
    else
        ox = static_cast<int32_t>((w - aspect * h) * 0.5f);
}

// The back buffer's size is used while the window reports none, as ToPortUnits divides by the
// result.
int32_t ClientWidth() {
    const int32_t w = Window_GetClientWidth();
    return w > 0 ? w : g_DisplayDevice.backBufferWidth;
}

int32_t ClientHeight() {
    const int32_t h = Window_GetClientHeight();
    return h > 0 ? h : g_DisplayDevice.backBufferHeight;
}

// A window point in the units of the views' ports.
void ToPortUnits(int32_t wx, int32_t wy, float& px, float& py) {
    int32_t ox, oy;
    LetterboxOffsets(ox, oy);
    // Takes off the bar, scales the remaining client area to the surface, then divides by the port
    // scale. Without bars, with a surface 640 wide, a client area 1280 wide and a port scale of 2,
    // window x 300 gives 300 * (640 / 1280 / 2) = 75.
    px = std::trunc(float(wx - ox) *
                    (SurfaceWidth() / float(ClientWidth() - 2 * ox) / g_ViewPortScaleX));
    py = std::trunc(float(wy - oy) *
                    (SurfaceHeight() / float(ClientHeight() - 2 * oy) / g_ViewPortScaleY));
}

// Views that take the mouse: recorded, visible and drawn into no surface.
bool TakesPoints(const CRoom* room, int32_t v) {
    // The record dates from the last Run_UpdateViews, but visible and surfaceId are read from the
    // room as it is now, so a view hidden since then stops taking the mouse at once.
    return g_records[v].active && room->views[v].visible && room->views[v].surfaceId == -1;
}

bool PortHolds(int32_t v, float px, float py) {
    const ViewPortRecord& r = g_records[v];
    // The left and top edges belong to the port, the right and bottom ones do not, so a point on
    // the seam of two adjoining ports lies in one of them only.
    return r.portX <= px && px < r.portX + r.portWidth && r.portY <= py &&
           py < r.portY + r.portHeight;
}

} // namespace

// An index out of range is clamped, not refused: -1 gives record 0 and 40 gives record 31. Test
// active before using the numbers, since a cleared record keeps its old ones.
const ViewPortRecord& ViewPort_Get(int32_t index) {
    return g_records[std::clamp(index, 0, VIEW_PORT_RECORDS - 1)];
}

int32_t ViewPort_ActiveCount() {
    return g_activeCount;
}

void ViewPort_Record(int32_t index, float portX, float portY, float portW, float portH, float viewX,
                     float viewY, float viewW, float viewH, float angle, int32_t surfaceId,
                     int32_t cameraId) {
    if (index < 0 || index >= VIEW_PORT_RECORDS) return;
    ViewPortRecord& r = g_records[index];
    // The old flag has to be read before the assignment below overwrites it.
    if (!r.active) ++g_activeCount;
    // The order is that of ViewPortRecord, view before port, the reverse of the parameters.
    // Swapped values would still compile, as they are all floats.
    r = {true, viewX, viewY, viewW, viewH, portX, portY, portW, portH, angle, surfaceId, cameraId};
}

void ViewPort_Clear(int32_t index) {
    if (index < 0 || index >= VIEW_PORT_RECORDS) return;
    if (g_records[index].active) --g_activeCount;
    g_records[index].active = false;
}

void ViewPort_ResetAll() {
    for (ViewPortRecord& r : g_records)
        r.active = false;
    // The loop bypasses ViewPort_Clear, so the count must be reset by hand.
    g_activeCount = 0;
    g_ApplicationSurface.enabled = true;
    g_ApplicationSurface.inUse = true;
}

void Run_UpdateViews() {
    CRoom* room = Run_CurrentRoom;
    if (!room) return;
    if (!room->viewsEnabled) {
        for (int32_t v = 0; v < ROOM_VIEW_COUNT; ++v)
            ViewPort_Clear(v);
        return;
    }
    // All camera updates come before the first record is written, so the records include whatever
    // the updates change in any view.
    for (int32_t v = 0; v < ROOM_VIEW_COUNT; ++v) {
        if (!room->views[v].visible) continue;
        // Set before RunUpdate, so that whatever it calls can tell which view is being served;
        // after the loop the value is 0 again.
        g_ViewCurrent = v;
        if (room->views[v].cameraId == -1) continue;
        if (CCamera* camera = CameraManager::Find(room->views[v].cameraId)) camera->RunUpdate();
    }
    g_ViewCurrent = 0;
    // The box around all visible ports. It starts inside out, so the first visible port replaces
    // each bound.
    float minX = 999999, maxX = -999999, minY = 999999, maxY = -999999;
    bool any = false;
    for (int32_t v = 0; v < ROOM_VIEW_COUNT; ++v) {
        // Clearing first leaves no active record behind for a view that has been hidden.
        ViewPort_Clear(v);
        const CView& view = room->views[v];
        if (!view.visible) continue;
        ViewPort_Record(v, float(view.portX), float(view.portY), float(view.portWidth),
                        float(view.portHeight), view.viewX, view.viewY, view.viewWidth,
                        view.viewHeight, view.angle, view.surfaceId, view.cameraId);
        minX = std::min(minX, float(view.portX));
        maxX = std::max(maxX, float(view.portX + view.portWidth));
        minY = std::min(minY, float(view.portY));
        maxY = std::max(maxY, float(view.portY + view.portHeight));
        any = true;
    }
    // Ports that span nothing scale nothing: the scale stays as it was.
    if (!any) return;
    // Two ports side by side, 0 to 320 and 320 to 640, span 640; a surface 1280 wide then gives a
    // scale of 2.
    if (maxX > minX) g_ViewPortScaleX = SurfaceWidth() / (maxX - minX);
    if (maxY > minY) g_ViewPortScaleY = SurfaceHeight() / (maxY - minY);
}

void GR_GetAppSurfaceRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) {
    const int32_t w = g_DisplayDevice.backBufferWidth;
    const int32_t h = g_DisplayDevice.backBufferHeight;
    int32_t ox, oy;
    LetterboxOffsets(ox, oy);
    left = ox;
    top = oy;
    // The bars on both sides are equal, so the same offset comes off the far edge.
    right = w - ox;
    bottom = h - oy;
}

void ViewPort_WindowToRoom(int32_t index, int32_t windowX, int32_t windowY, int32_t& outX,
                           int32_t& outY) {
    if (index < 0 || index >= VIEW_PORT_RECORDS) return;
    const ViewPortRecord& r = g_records[index];
    // The outputs stay as the caller set them; ViewPortMouseRoom relies on this to keep its
    // fallback.
    if (!r.active || r.portWidth == 0 || r.portHeight == 0) return;
    float px, py;
    ToPortUnits(windowX, windowY, px, py);
    px -= std::trunc(r.portX);
    py -= std::trunc(r.portY);
    // The position within the port is the answer when no camera is found; otherwise it is
    // overwritten below.
    outX = Double_SaturateInt32(px);
    outY = Double_SaturateInt32(py);
    CCamera* camera = CameraManager::Find(r.cameraId);
    if (!camera) return;
    // Has to precede GetInverseViewProj, so that the inverse reflects the camera's present
    // position.
    if (camera->rebuildPending) camera->BuildViewFromPosition();
    // Maps the port to -1 to 1: in a port 320 wide, px 80 gives 80 / 320 * 2 - 1 = -0.5.
    const float nx = px / r.portWidth * 2.0f - 1.0f;
    const float ny = py / r.portHeight * 2.0f - 1.0f;
    const Matrix& m = camera->GetInverseViewProj();
    // The point is a row vector with z 0 and w 1, so row 2 plays no part and row 3 adds the
    // translation.
    outX = Double_SaturateInt32(m.m[0][0] * nx + m.m[1][0] * ny + m.m[3][0] + 0.5f);
    outY = Double_SaturateInt32(m.m[0][1] * nx + m.m[1][1] * ny + m.m[3][1] + 0.5f);
}

void ViewPort_RoomToWindow(int32_t index, float roomX, float roomY, int32_t& outX, int32_t& outY) {
    // The rounded room position is the fallback, so the outputs are written even for a bad index,
    // an inactive record or a missing camera.
    outX = Double_SaturateInt32(std::nearbyint(roomX));
    outY = Double_SaturateInt32(std::nearbyint(roomY));
    if (index < 0 || index >= VIEW_PORT_RECORDS) return;
    const ViewPortRecord& r = g_records[index];
    const CCamera* camera = CameraManager::Find(r.cameraId);
    if (!r.active || r.viewWidth == 0 || r.viewHeight == 0 || !camera) return;
    const Matrix& v = camera->GetViewProjMatrix();
    const float w = v.m[0][3] * roomX + v.m[1][3] * roomY + v.m[3][3];
    // Takes -1 to 1 back to the port: 0 in a port at 100 with width 200 gives 0.5 * 200 + 100 =
    // 200.
    outX = Double_SaturateInt32(
        ((v.m[0][0] * roomX + v.m[1][0] * roomY + v.m[3][0]) / w * 0.5f + 0.5f) * r.portWidth +
        r.portX);
    outY = Double_SaturateInt32(
        ((v.m[0][1] * roomX + v.m[1][1] * roomY + v.m[3][1]) / w * 0.5f + 0.5f) * r.portHeight +
        r.portY);
}

void GR_WindowToRoom(int32_t windowX, int32_t windowY, int32_t& outX, int32_t& outY) {
    const CRoom* room = Run_CurrentRoom;
    int32_t qualifying = 0;
    if (room)
        for (int32_t v = 0; v < ROOM_VIEW_COUNT; ++v)
            qualifying += TakesPoints(room, v);
    // Once Run_UpdateViews has run with views disabled, no record is active, and the room's size
    // decides below.
    if (qualifying > 0) {
        float px, py;
        ToPortUnits(windowX, windowY, px, py);
        for (int32_t v = ROOM_VIEW_COUNT - 1; v >= 0; --v) {
            if (!TakesPoints(room, v)) continue;
            // The highest-numbered view holding the point wins. For a point in no port the loop
            // runs on, and the lowest qualifying view with a non-empty port has the last word.
            ViewPort_WindowToRoom(v, windowX, windowY, outX, outY);
            if (PortHolds(v, px, py)) return;
        }
        return;
    }
    int32_t ox, oy;
    LetterboxOffsets(ox, oy);
    // A window with no area left inside the letterbox maps one to one.
    const int32_t w = ClientWidth() - 2 * ox;
    const int32_t h = ClientHeight() - 2 * oy;
    // A room 1000 wide in a client area 500 wide without bars turns window x 100 into 200.
    const float fx = room && w > 0 ? float(room->width) / float(w) : 1.0f;
    const float fy = room && h > 0 ? float(room->height) / float(h) : 1.0f;
    outX = Double_SaturateInt32(double(float(windowX - ox) * fx));
    outY = Double_SaturateInt32(double(float(windowY - oy) * fy));
}

int32_t GR_FindViewAtWindowPoint(int32_t windowX, int32_t windowY) {
    const CRoom* room = Run_CurrentRoom;
    if (!room) return -1;
    float px, py;
    ToPortUnits(windowX, windowY, px, py);
    // Uses the same order and tests as GR_WindowToRoom, so both pick the same view for a point
    // inside a port.
    for (int32_t v = ROOM_VIEW_COUNT - 1; v >= 0; --v)
        if (TakesPoints(room, v) && PortHolds(v, px, py)) return v;
    return -1;
}

namespace {

// A pointer device's window position through the views; the window position itself when there
// is no room.
void DeviceMouseRoom(int32_t device, int32_t& x, int32_t& y) {
    x = y = 0;
    if (device < 0 || device >= kMouseDevices) return;
    // Preset because GR_WindowToRoom can return without writing, when the ports of all qualifying
    // views are empty.
    x = g_IOState.deviceX[device];
    y = g_IOState.deviceY[device];
    if (Run_CurrentRoom)
        GR_WindowToRoom(g_IOState.deviceX[device], g_IOState.deviceY[device], x, y);
}

// Mouse device 0 through one record; a record that converts nothing leaves the room position
// through the view under the mouse.
void ViewPortMouseRoom(int32_t index, int32_t& x, int32_t& y) {
    DeviceMouseRoom(0, x, y);
    ViewPort_WindowToRoom(index, g_IOState.deviceX[0], g_IOState.deviceY[0], x, y);
}

} // namespace

int32_t ViewPort_GetMouseRoomX(int32_t index) {
    int32_t x, y;
    ViewPortMouseRoom(index, x, y);
    return x;
}

int32_t ViewPort_GetMouseRoomY(int32_t index) {
    int32_t x, y;
    ViewPortMouseRoom(index, x, y);
    return y;
}

double Input_GetDeviceMouseRoomX(int32_t device) {
    int32_t x, y;
    DeviceMouseRoom(device, x, y);
    return x;
}

double Input_GetDeviceMouseRoomY(int32_t device) {
    int32_t x, y;
    DeviceMouseRoom(device, x, y);
    return y;
}

void Room_FitWindowToViews() {
    const CRoom* room = Run_CurrentRoom;
    if (!room) return;
    int32_t w = room->width;
    int32_t h = room->height;
    if (room->viewsEnabled) {
        // 8 is the smallest size asked for on either axis, and the result when no view is visible.
        w = h = 8;
        for (const CView& view : room->views) {
            if (!view.visible) continue;
            // Measured from 0, not from the leftmost port: a port at 100 with width 300 asks for
            // 400.
            w = std::max(w, view.portX + view.portWidth);
            h = std::max(h, view.portY + view.portHeight);
        }
    }
    w = std::min(w, GR_GetWindowWidth());
    h = std::min(h, GR_GetWindowHeight());
    if (w != g_ApplicationSurface.createdWidth || h != g_ApplicationSurface.createdHeight)
        GR_SetDisplaySize(w, h);
}

int32_t Display_FindMonitorForRect(double x, double y, double w, double h, int32_t count,
                                   const double (*monitors)[4], bool nearestWhenNone) {
    int32_t best = -1;
    double bestArea = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        const double* m = monitors[i];
        // Rectangles that merely touch do not overlap and are passed over.
        if (m[0] >= x + w || m[2] <= x || m[1] >= y + h || m[3] <= y) continue;
        const double area = (std::min(m[3], y + h) - std::max(m[1], y)) *
                            (std::min(m[2], x + w) - std::max(m[0], x));
        // The comparison is strict, so the earlier monitor wins a tie. A 100 by 100 rectangle with
        // 60 columns on one monitor and 40 on the next compares 6000 with 4000.
        if (best == -1 || area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    if (best != -1 || !nearestWhenNone) return best;
    double bestDistance = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        const double* m = monitors[i];
        // The gap along each axis, 0 where the ranges meet. A rectangle starting at x 2000 beside
        // a monitor ending at 1920 has dx 80.
        const double dx = x + w < m[0] ? m[0] - (x + w) : (x > m[2] ? x - m[2] : 0.0);
        const double dy = y + h < m[1] ? m[1] - (y + h) : (y > m[3] ? y - m[3] : 0.0);
        const double distance = std::sqrt(dx * dx + dy * dy);
        if (best == -1 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    // Still -1 when count is 0, even if the nearest monitor was asked for.
    return best;
}
