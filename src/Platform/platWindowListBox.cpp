// List boxes: windows of the "LISTBOX" class whose record holds the lines.
#include "Platform/platWindowListBox.h"

#include "Platform/platWindow.h"
#include "Platform/platWindowState.h"

#include <cstring>
#include <memory>

namespace {

// Every window made by platWindow_ListBoxCreate gets this class name.
constexpr const char* kListBoxClass = "LISTBOX";

// Unknown handles and windows without list data both give null, so every list call turns down
// windows that are not list boxes.
platListBox* platWindow_ListBox(platHwnd hwnd)
{
    platWindowRec* rec = platWindow_OwnRec(hwnd);
    return rec ? rec->listBox.get() : nullptr;
}

} // namespace

platHwnd platWindow_ListBoxCreate(platHwnd parent)
{
    // A null parent is allowed. An unknown non-zero parent creates nothing and returns 0.
    if (parent && !platWindow_OwnRec(parent))
        return 0;
    auto rec = std::make_unique<platWindowRec>();
    rec->className = kListBoxClass;
    rec->parent = parent;
    rec->style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL;
    rec->visible = true;
    // This member is what lets the later list calls accept the handle.
    rec->listBox = std::make_unique<platListBox>();
    return platWindow_AddRec(std::move(rec));
}

int platWindow_ListBoxAddString(platHwnd listBox, const char* text)
{
    platListBox* box = platWindow_ListBox(listBox);
    if (!box)
        return LB_ERR;
    // Lines are appended, never sorted, and a null text is stored as an empty line. The new line's
    // index is returned.
    box->lines.emplace_back(text ? text : "");
    return (int)box->lines.size() - 1;
}

int platWindow_ListBoxDeleteString(platHwnd listBox, int index)
{
    platListBox* box = platWindow_ListBox(listBox);
    if (!box || index < 0 || index >= (int)box->lines.size())
        return LB_ERR;
    box->lines.erase(box->lines.begin() + index);
    if (box->selection == index)
        box->selection = LB_ERR;
    else if (box->selection > index)
        box->selection--;
    return (int)box->lines.size();
}

int platWindow_ListBoxGetCount(platHwnd listBox)
{
    const platListBox* box = platWindow_ListBox(listBox);
    return box ? (int)box->lines.size() : LB_ERR;
}

const char* platWindow_ListBoxGetText(platHwnd listBox, int index)
{
    const platListBox* box = platWindow_ListBox(listBox);
    if (!box || index < 0 || index >= (int)box->lines.size())
        return nullptr;
    // The pointer points into the stored line, so adding or deleting lines can move or free it.
    return box->lines[(size_t)index].c_str();
}

int platWindow_ListBoxSetCurSel(platHwnd listBox, int index)
{
    platListBox* box = platWindow_ListBox(listBox);
    if (!box)
        return LB_ERR;
    // Any out-of-range index, -1 included, clears the selection and returns LB_ERR, the same value
    // a bad handle gives.
    box->selection = (index >= 0 && index < (int)box->lines.size()) ? index : LB_ERR;
    return box->selection;
}

int platWindow_ListBoxGetCurSel(platHwnd listBox)
{
    const platListBox* box = platWindow_ListBox(listBox);
    return box ? box->selection : LB_ERR;
}

int platWindow_ListBoxGetHorizontalExtent(platHwnd listBox)
{
    const platListBox* box = platWindow_ListBox(listBox);
    // The extent is only stored here. Nothing in these calls measures it against the lines.
    return box ? box->extent : 0;
}

void platWindow_ListBoxSetHorizontalExtent(platHwnd listBox, int extent)
{
    if (platListBox* box = platWindow_ListBox(listBox))
        box->extent = extent;
}

int platWindow_ListBoxTextWidth(platHwnd, const char* text)
{
    // The width is the byte count times PLAT_LISTBOX_CHAR_WIDTH, and the handle is unused. For
    // example, "abc" gives 3 × PLAT_LISTBOX_CHAR_WIDTH, and each byte of a multibyte UTF-8
    // character counts separately.
    return text ? (int)strlen(text) * PLAT_LISTBOX_CHAR_WIDTH : 0;
}
