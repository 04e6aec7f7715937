// Painting: the update rectangle of a window is one rectangle within its
// client area; a WM_PAINT is due while it is not empty.
#include "Platform/platWindowPaint.h"

#include "Platform/platWindow.h"
#include "Platform/platWindowSdl.h"
#include "Platform/platWindowState.h"

#include <algorithm>

namespace {

// A rectangle without width or without height is empty, so the zeroed platRect {} is empty.
bool platWindow_IsEmpty(const platRect& r) { return r.right <= r.left || r.bottom <= r.top; }

platRect platWindow_ClientRect(const platWindowRec* rec)
{
    int width = 0, height = 0;
    platWindow_ClientSizeOf(rec, &width, &height);
    return platRect {0, 0, std::max(width, 0), std::max(height, 0)};
}

} // namespace

bool platWindow_InvalidateRect(platHwnd hwnd, const platRect* rect, bool erase)
{
    platWindowRec* rec = platWindow_OwnRec(hwnd);
    if (!rec)
        return false;
    // A null rect means the whole client area. Any rect is clipped to the client area; one wholly
    // outside it adds nothing, yet the call still succeeds.
    const platRect client = platWindow_ClientRect(rec);
    platRect r = rect ? *rect : client;
    r = platRect {std::max(r.left, client.left), std::max(r.top, client.top), std::min(r.right, client.right),
                  std::min(r.bottom, client.bottom)};
    if (platWindow_IsEmpty(r))
        return true;
    platRect& u = rec->update;
    // The update area grows to the bounding box of the old and new areas: {0,0,10,10} and then
    // {20,20,30,30} give {0,0,30,30}.
    u = platWindow_IsEmpty(u) ? r
                              : platRect {std::min(u.left, r.left), std::min(u.top, r.top),
                                          std::max(u.right, r.right), std::max(u.bottom, r.bottom)};
    // A single call asking for erase keeps the erase pending until BeginPaint, whatever later
    // calls ask.
    rec->updateErase = rec->updateErase || erase;
    rec->paintPending = true;
    return true;
}

// The update area is one rectangle: validating part of it leaves it whole.
bool platWindow_ValidateRect(platHwnd hwnd, const platRect* rect)
{
    platWindowRec* rec = platWindow_OwnRec(hwnd);
    if (!rec)
        return false;
    const platRect& u = rec->update;
    // Only a null rect, or one covering the whole update area, empties it; a smaller rect leaves
    // the area unchanged.
    if (!rect || (rect->left <= u.left && rect->top <= u.top && rect->right >= u.right && rect->bottom >= u.bottom)) {
        rec->update = platRect {};
        rec->updateErase = false;
        rec->paintPending = false;
    }
    return true;
}

bool platWindow_GetUpdateRect(platHwnd hwnd, platRect* rect)
{
    const platWindowRec* rec = platWindow_OwnRec(hwnd);
    if (!rec)
        return false;
    if (rect)
        *rect = rec->update;
    return !platWindow_IsEmpty(rec->update);
}

bool platWindow_BeginPaint(platHwnd hwnd, platPaint* paint)
{
    platWindowRec* rec = platWindow_OwnRec(hwnd);
    if (!rec)
        return false;
    paint->rect = rec->update;
    paint->erase = false;
    if (rec->updateErase) {
        rec->updateErase = false;
        // WM_ERASEBKGND is sent at once. paint->erase ends up true only when the procedure returns
        // 0; DefWindowProc returns 1, so with it erase stays false.
        paint->erase = platWindow_SendMessage(hwnd, WM_ERASEBKGND, 0, 0) == 0;
    }
    // Emptying the area also clears paintPending, so the queue makes no second WM_PAINT for what
    // this paint covers.
    platWindow_ValidateRect(hwnd, nullptr);
    return true;
}

void platWindow_EndPaint(platHwnd, const platPaint*) {}

bool platWindow_GetClientSize(platHwnd hwnd, int* width, int* height)
{
    const platWindowRec* rec = platWindow_OwnRec(hwnd);
    if (!rec)
        return false;
    platWindow_ClientSizeOf(rec, width, height);
    return true;
}
