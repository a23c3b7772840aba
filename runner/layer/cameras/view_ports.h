// Room views as drawn in the last frame: the view-port records, the scale from ports to the
// application surface, and the conversions between window and room coordinates.
#pragma once

#include <cstdint>

constexpr int32_t VIEW_PORT_RECORDS = 32;

struct ViewPortRecord {
    bool active = false;
    float viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;
    float portX = 0, portY = 0, portWidth = 0, portHeight = 0;
    float angle = 0;
    int32_t surfaceId = -1;
    int32_t cameraId = -1;
};

// The view port scale: from port units to application-surface pixels.
extern float g_ViewPortScaleX;
extern float g_ViewPortScaleY;
// The script variable view_current.
extern int32_t g_ViewCurrent;

const ViewPortRecord& ViewPort_Get(int32_t index);
int32_t ViewPort_ActiveCount();
void ViewPort_Record(int32_t index, float portX, float portY, float portW, float portH, float viewX,
                     float viewY, float viewW, float viewH, float angle, int32_t surfaceId,
                     int32_t cameraId);
void ViewPort_Clear(int32_t index);
// Start-up: every record inactive; the application surface wanted and in use.
void ViewPort_ResetAll();
// Camera updates of the visible views, the records and the view port scale.
void Run_UpdateViews();
// The rectangle the application surface is shown in, in the back buffer.
void GR_GetAppSurfaceRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom);
// Through record `index`; nothing is written for an inactive record or an empty port.
void ViewPort_WindowToRoom(int32_t index, int32_t windowX, int32_t windowY, int32_t& outX,
                           int32_t& outY);
void ViewPort_RoomToWindow(int32_t index, float roomX, float roomY, int32_t& outX, int32_t& outY);
// Through the view under the point (the room's size without views).
void GR_WindowToRoom(int32_t windowX, int32_t windowY, int32_t& outX, int32_t& outY);
int32_t GR_FindViewAtWindowPoint(int32_t windowX, int32_t windowY);
// Room position of mouse device 0 through record `index`.
int32_t ViewPort_GetMouseRoomX(int32_t index);
int32_t ViewPort_GetMouseRoomY(int32_t index);
// At room start and after a saved game is restored: the display size follows the visible ports
// (or the room).
void Room_FitWindowToViews();
// The display that holds most of the rectangle (monitors: left, top, right, bottom each), else
// the nearest one when asked, else -1.
int32_t Display_FindMonitorForRect(double x, double y, double w, double h, int32_t count,
                                   const double (*monitors)[4], bool nearestWhenNone);
