// Element drawing and the element types' behaviour, checked on the drawn
// pixels of the generated fixtures: buttons, check boxes, list boxes (arrow
// rows, selection, paging at both ends, rows without items), text boxes
// (insert, delete, limit, caret and the shown part of a long text), sliders
// (steps, clamps, dragging and snapping back), outlines and focus frames.
#include "stdMenuTestSupport.h"

namespace {

using namespace menuTest;

class StdMenuDrawTest : public MenuFixture {
protected:
    stdMenuElement& box = elements[EL_LIST];
    stdMenuElement& text = elements[EL_TEXT];
    stdMenuElement& slider = elements[EL_SLIDER];

    void Key(stdMenuElement& e, uint32_t vk) { stdMenu_SendEvent(&e, &menu, STDMENU_EVENT_KEYDOWN, vk, 0); }
    void Char(char16_t c) { stdMenu_SendEvent(&text, &menu, STDMENU_EVENT_CHAR, c, 0); }
    void Chars(const char16_t* s)
    {
        for (; *s; s++)
            Char(*s);
    }
    void Mouse(stdMenuElement& e, int code, int x, int y)
    {
        platWindow_SetCursorPos(x, y);
        stdMenu_SendEvent(&e, &menu, code, 0, 0);
    }
    int First() const { return box.state[STDMENU_LIST_FIRST]; }
};

int g_singleClicks = 0;
int g_escapingSeen = -1;
int CountSingle(stdMenuElement* e, stdMenuRec*, int, int, int doubleClick)
{
    if (!doubleClick)
        g_singleClicks++;
    g_escapingSeen = e->state[STDMENU_LIST_ESCAPING];
    return 0;
}

// ---- buttons and check boxes --------------------------------------------------

TEST_F(StdMenuDrawTest, FacesOfButtonsAndCheckBoxes)
{
    stdMenu_Prepare(&menu);
    EXPECT_EQ(Drawn(301, 201), GENMENU_BUTTON + 0u);
    EXPECT_EQ(Drawn(300, 200), genMenu_BackgroundPixel(300, 200)) << "a keyed corner";
    EXPECT_EQ(Drawn(21, 84), GENMENU_CHECK + 0u) << "clear picture, centred";
    EXPECT_EQ(Drawn(36, 84), 70u) << "text 4 pixels right of the picture, centred";

    stdMenu_HoverAt(&menu, 301, 201);
    EXPECT_EQ(Front(301, 201), GENMENU_BUTTON + 1u);
    menu.pressed = menu.hovered;
    stdMenu_DrawElement(menu.pressed, &menu, 1);
    EXPECT_EQ(Front(301, 201), GENMENU_BUTTON + 2u);
    menu.pressed = nullptr;

    stdMenu_HoverAt(&menu, 25, 85);
    stdMenu_Click(&El(EL_CHECK), &menu, 25, 85, 0);
    EXPECT_EQ(El(EL_CHECK).value, 1);
    EXPECT_EQ(Front(21, 84), GENMENU_CHECK + 1u);
    EXPECT_EQ(Front(36, 84), 71u) << "hovered text";

    // A picture button whose bitmap slot is empty keeps its rectangle and draws nothing.
    stdBitmap* button = bitmaps[BM_BUTTON];
    bitmaps[BM_BUTTON] = nullptr;
    El(EL_PICTURE).x = El(EL_PICTURE).y = El(EL_PICTURE).width = El(EL_PICTURE).height = -1;
    stdMenu_Prepare(&menu);
    EXPECT_EQ(El(EL_PICTURE).width, -1);
    EXPECT_EQ(Drawn(301, 201), genMenu_BackgroundPixel(301, 201));
    bitmaps[BM_BUTTON] = button;
}

TEST_F(StdMenuDrawTest, RectOutlineIsClippedOnEightAndSixteenBitSurfaces)
{
    struct Case {
        int bpp;
        stdRect rect;
        std::vector<std::pair<int, int>> on, off;
    };
    const Case cases[] = {
        {8, {-2, -2, 6, 5}, {{0, 0}, {3, 0}, {0, 2}, {3, 2}, {3, 1}}, {{4, 0}, {1, 1}, {0, 3}}},
        {8, {5, 3, 10, 10}, {{5, 3}, {7, 3}, {5, 5}, {7, 5}}, {{6, 4}, {4, 3}}},
        {16, {1, 1, 3, 3}, {{1, 1}, {3, 3}, {2, 1}}, {{2, 2}, {0, 0}, {4, 4}}},
        {8, {9, 0, 3, 3}, {}, {{7, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rect.x);
        stdVBufferFormat f {};
        f.width = 8;
        f.height = 6;
        f.colorFormat = c.bpp == 8 ? stdColor_cfIndexed8 : stdColor_cfRGB565;
        tVBuffer* b = stdDisplay_VBufferNew(&f, 0, 0, nullptr);
        ASSERT_NE(b, nullptr);
        stdDisplay_VBufferFill(b, 0, nullptr);
        const uint32_t colour = c.bpp == 8 ? 9 : 0xF81F;
        stdMenu_DrawRectOutline(b, &c.rect, colour);
        auto at = [&](int x, int y) {
            return stdColor_ReadPixel(b->pixels + y * b->format.pitch + x * (c.bpp / 8), c.bpp);
        };
        for (auto [x, y] : c.on)
            EXPECT_EQ(at(x, y), colour) << x << "," << y;
        for (auto [x, y] : c.off)
            EXPECT_EQ(at(x, y), 0u) << x << "," << y;
        stdDisplay_VBufferFree(b);
    }
}

// ---- list boxes ---------------------------------------------------------------

TEST_F(StdMenuDrawTest, ArrowRowsAppearOnlyWhenItemsOverflow)
{
    struct Case {
        int items;
        bool arrows;
    };
    for (const Case& c : {Case {3, false}, Case {5, false}, Case {6, true}}) {
        SCOPED_TRACE(c.items);
        FillList(c.items);
        stdMenu_Prepare(&menu);
        if (c.arrows) {
            EXPECT_EQ(Drawn(262, 25), GENMENU_ARROW_UP + 0u) << "first item shown: frame 0";
            EXPECT_EQ(Drawn(262, 57), GENMENU_ARROW_DOWN + 1u) << "more below: frame 1";
            EXPECT_EQ(Drawn(206, 31), 51u) << "the selected first item in the second row";
            EXPECT_EQ(Drawn(206, 47), 50u) << "rows 1 to 3 hold items";
            EXPECT_FALSE(DrawnIn(206, 55, 50, 8, 50)) << "rows - 2 items only";
        } else {
            EXPECT_EQ(Drawn(206, 23), 51u) << "the selected first item in the first row";
            EXPECT_EQ(Drawn(206, 31), 50u);
            EXPECT_FALSE(DrawnIn(255, 20, 20, 40, GENMENU_ARROW_UP));
        }
        EXPECT_EQ(Drawn(200, 20), kFrame) << "the box's own outline";
        EXPECT_EQ(Drawn(198, 18), kFrame) << "the focus frame";
    }
    // Tab stops place the text after a tab.
    stdMenuListItem tabbed[] = {{(char16_t*)u"A\tB", 1}, {nullptr, 0}};
    box.items = tabbed;
    stdMenu_DrawElement(&box, &menu, 1);
    EXPECT_EQ(Drawn(206 + 60, 23), 51u);
}

TEST_F(StdMenuDrawTest, UpAndDownStopAtTheEndsAndClickOnlyOnAChange)
{
    FillList(6);
    box.click = CountSingle;
    stdMenu_Prepare(&menu);
    g_singleClicks = 0;
    Key(box, VK_UP);
    EXPECT_EQ(box.value, 0);
    EXPECT_EQ(g_singleClicks, 0);
    for (int i = 1; i <= 5; i++) {
        Key(box, VK_DOWN);
        EXPECT_EQ(box.value, i);
    }
    EXPECT_EQ(g_singleClicks, 5);
    EXPECT_EQ(First(), 3) << "the selection stays within the three shown rows";
    Key(box, VK_DOWN);
    EXPECT_EQ(box.value, 5);
    EXPECT_EQ(g_singleClicks, 5) << "no click without a change";
    EXPECT_EQ(Front(262, 25), GENMENU_ARROW_UP + 1u);
    EXPECT_EQ(Front(262, 57), GENMENU_ARROW_DOWN + 0u) << "the last item shown";

    // Escape reaches the list's own click as a single click while it says so.
    Key(box, VK_ESCAPE);
    EXPECT_EQ(g_singleClicks, 6);
    EXPECT_EQ(g_escapingSeen, 1);
    EXPECT_EQ(box.state[STDMENU_LIST_ESCAPING], 0);
}

TEST_F(StdMenuDrawTest, PagingMovesSeveralRowsAndStopsAtBothEnds)
{
    struct Case {
        int height; // 43: 5 rows, 35: 4 rows
        int selection;
        uint32_t key;
        int wantSelection, wantFirst;
    };
    const Case cases[] = {
        {43, 0, VK_NEXT, 2, 2}, // 5 rows page 2 items
        {35, 0, VK_NEXT, 1, 1}, // 4 rows page 1
        {43, 9, VK_NEXT, 9, 7}, // at the bottom: the last item
        {43, 2, VK_PRIOR, 0, 0}, // at the top: the first shown item
        {43, 6, VK_PRIOR, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " " << c.selection << " " << c.key);
        BuildMenu();
        FillList(10);
        box.height = c.height;
        box.value = c.selection;
        stdMenu_Prepare(&menu);
        Key(box, c.key);
        EXPECT_EQ(box.value, c.wantSelection);
        EXPECT_EQ(First(), c.wantFirst);
        EXPECT_EQ(stdMenu_state.listScrollDirection, 0);
    }
}

TEST_F(StdMenuDrawTest, MouseRowsSelectScrollAndNeverPassTheItems)
{
    FillList(3);
    stdMenu_Prepare(&menu);
    Mouse(box, STDMENU_EVENT_MOUSEDOWN, 210, 23 + 8 + 2); // row 1
    EXPECT_EQ(box.value, 1);
    EXPECT_EQ(Front(206, 31), 51u);
    // Rows below the last item select nothing, drawn or not.
    stdMenu_state.drawingSuspended = 1;
    Mouse(box, STDMENU_EVENT_MOUSEDOWN, 210, 23 + 4 * 8 + 2);
    EXPECT_EQ(box.value, 1);
    stdMenu_state.drawingSuspended = 0;
    EXPECT_EQ(stdMenu_ListGetItem(&list, 3)->text, nullptr) << "the end item";
    EXPECT_EQ(stdMenu_ListGetItem(&list, 4), nullptr);
    EXPECT_EQ(stdMenu_ListGetText(&list, -1), nullptr);
    EXPECT_EQ(stdMenu_ListGetId(&list, 2), 102);

    // On an overflowing list the first and last rows page.
    FillList(10);
    box.value = 0;
    stdMenu_Prepare(&menu);
    stdMenu_state.lastClickTime = 5;
    Mouse(box, STDMENU_EVENT_MOUSEDOWN, 210, 23 + 4 * 8 + 2);
    EXPECT_EQ(box.value, 2);
    EXPECT_EQ(stdMenu_state.lastClickTime, 0u) << "a page press never completes a double click";
    Mouse(box, STDMENU_EVENT_MOUSEDOWN, 210, 23 + 2 * 8 + 2); // second shown item
    EXPECT_EQ(box.value, First() + 1);

    // An empty list moves nothing.
    FillList(0);
    stdMenu_Prepare(&menu);
    for (uint32_t vk : {VK_DOWN, VK_UP, VK_NEXT, VK_PRIOR})
        Key(box, vk);
    Mouse(box, STDMENU_EVENT_MOUSEDOWN, 210, 25);
    EXPECT_LE(box.value, 0) << "no item to select";
}

TEST_F(StdMenuDrawTest, ListsOwnCopiesOfTheirTexts)
{
    stdMenuList copies {};
    ASSERT_EQ(stdMenu_ListInit(&copies, 1, 1), 1);
    char16_t name[] = u"NAME";
    ASSERT_EQ(stdMenu_ListAdd(&copies, name, 7), 1);
    ASSERT_EQ(stdMenu_ListAddNarrow(&copies, "WIDE", 8), 1);
    ASSERT_EQ(stdMenu_ListAdd(&copies, nullptr, 0), 1);
    name[0] = u'X';
    EXPECT_EQ(std::u16string(stdMenu_ListGetText(&copies, 0)), u"NAME");
    EXPECT_EQ(std::u16string(stdMenu_ListGetText(&copies, 1)), u"WIDE");
    stdMenu_ListClear(&copies);
    EXPECT_EQ(copies.items.count, 0);
    ASSERT_EQ(stdMenu_ListAdd(&copies, u"AGAIN", 9), 1);
    stdMenu_ListFree(&copies);
}

// ---- text boxes ----------------------------------------------------------------

TEST_F(StdMenuDrawTest, TextBoxInsertsDeletesAndStopsAtItsCapacity)
{
    stdMenu_Prepare(&menu);
    stdMenu_SetFocus(&menu, &text);
    Chars(u"AC");
    Key(text, VK_LEFT);
    Char(u'B');
    EXPECT_EQ(std::u16string(textBuffer), u"ABC");
    EXPECT_EQ(text.state[STDMENU_TEXT_CARET], 2);
    Key(text, VK_HOME);
    Char(8); // nothing before the caret
    Key(text, VK_DELETE);
    EXPECT_EQ(std::u16string(textBuffer), u"BC");
    Key(text, VK_END);
    Char(8);
    Char(u' ');
    Char(0x3A9); // the font has no such glyph
    EXPECT_EQ(std::u16string(textBuffer), u"B ");
    Key(text, VK_RIGHT);
    EXPECT_EQ(text.state[STDMENU_TEXT_CARET], 2) << "nothing past the end";

    // Capacity 10: nine characters; the tenth is ignored, the caret after the ninth.
    Key(text, VK_HOME);
    Key(text, VK_DELETE);
    Key(text, VK_DELETE);
    Chars(u"ABCDEFGHIJ");
    EXPECT_EQ(std::u16string(textBuffer), u"ABCDEFGHI");
    EXPECT_EQ(text.state[STDMENU_TEXT_CARET], 9);
}

TEST_F(StdMenuDrawTest, TextBoxNeverWritesPastItsBuffer)
{
    // A text filling the whole buffer without a terminator, and what follows it.
    struct {
        char16_t buffer[10];
        char16_t after[2];
    } box;
    for (int i = 0; i < 10; i++)
        box.buffer[i] = (char16_t)(u'A' + i);
    box.after[0] = box.after[1] = u'X';
    text.buffer = box.buffer;
    stdMenu_Prepare(&menu);
    EXPECT_EQ(std::u16string(box.buffer), u"ABCDEFGHI") << "cut to end inside the buffer";
    EXPECT_EQ(text.state[STDMENU_TEXT_CARET], 9);
    stdMenu_SetFocus(&menu, &text);
    Char(u'K');
    Key(text, VK_END);
    Char(u'L');
    EXPECT_EQ(box.after[0], u'X');
    EXPECT_EQ(box.after[1], u'X');

    // A caret the screen left past the end is brought back before use.
    text.state[STDMENU_TEXT_CARET] = 40;
    Key(text, VK_DELETE);
    Char(8);
    EXPECT_EQ(std::u16string(box.buffer), u"ABCDEFGH");
    EXPECT_EQ(box.after[0], u'X');
}

TEST_F(StdMenuDrawTest, TextAndCaretAreDrawnWhereTheirPositionsSay)
{
    stdMenu_Prepare(&menu);
    stdMenu_SetFocus(&menu, &text);
    Chars(u"AB");
    EXPECT_EQ(text.height, 12);
    // 'A' is 4 pixels wide, 'B' 5, one pixel between glyphs; text from (x + 3, y + 3).
    EXPECT_EQ(Front(203, 153), 60u);
    EXPECT_EQ(Front(206, 153), 60u);
    EXPECT_EQ(Front(207, 153), genMenu_BackgroundPixel(207, 153));
    EXPECT_EQ(Front(208, 153), 60u);
    // The caret: 1 pixel wide, height - 5 rows, after the text.
    EXPECT_EQ(Front(214, 153), kCaret);
    EXPECT_EQ(Front(214, 159), kCaret);
    EXPECT_EQ(Front(214, 160), genMenu_BackgroundPixel(214, 160));
    EXPECT_EQ(Front(198, 148), kFrame) << "focus frame";
    EXPECT_EQ(Front(200, 150), kFrame) << "own outline";

    // A long text in a narrow box: End shows its end with the caret inside,
    // Home shows it from its first character.
    text.width = 30;
    std::u16string(u"ABCDEFGHI").copy(textBuffer, 9);
    textBuffer[9] = 0;
    stdMenu_Prepare(&menu);
    stdMenu_SetFocus(&menu, &text);
    Key(text, VK_END);
    EXPECT_EQ(text.state[STDMENU_TEXT_FIRST], 5);
    EXPECT_EQ(Front(203, 153), 60u);
    EXPECT_EQ(Front(203 + 22, 153), kCaret);
    Key(text, VK_HOME);
    EXPECT_EQ(text.state[STDMENU_TEXT_FIRST], 0);
    EXPECT_EQ(Front(203, 153), kCaret);
}

TEST_F(StdMenuDrawTest, FocusFramesComeAndGoOnTheVisiblePage)
{
    stdMenu_Prepare(&menu);
    EXPECT_EQ(Front(198, 18), kFrame);
    stdMenu_FocusNext(&menu);
    EXPECT_EQ(menu.focused, &text);
    // The list's focus frame lies outside its own rectangle; it must leave the page too.
    EXPECT_EQ(Front(198, 18), genMenu_BackgroundPixel(198, 18));
    EXPECT_EQ(Front(198, 148), kFrame);

    // Hiding the focused text box erases it and moves the focus on, wrapping.
    stdMenu_SetVisible(&text, &menu, 0);
    EXPECT_EQ(menu.focused, &box);
    EXPECT_EQ(Front(198, 148), genMenu_BackgroundPixel(198, 148));
    EXPECT_EQ(Front(198, 18), kFrame);
}

// ---- sliders -------------------------------------------------------------------

TEST_F(StdMenuDrawTest, SliderStepsAndClamps)
{
    stdMenu_Prepare(&menu);
    Key(slider, VK_LEFT);
    EXPECT_EQ(slider.value, 0);
    for (int i = 0; i < 12; i++)
        Key(slider, VK_RIGHT);
    EXPECT_EQ(slider.value, 10);
    // Track at (30, 124), centred; travel 100 - 8; thumb at its stored offset (2, 1).
    EXPECT_EQ(Front(40, 126), GENMENU_TRACK + 0u);
    EXPECT_EQ(Front(30 + 2 + 92 + 3, 127), GENMENU_THUMB + 0u);
    EXPECT_EQ(Front(30 + 2 + 92 + 3, 124), GENMENU_TRACK + 0u) << "the thumb starts a row lower";
    stdMenu_HoverAt(&menu, 40, 126);
    EXPECT_EQ(Front(40, 126), GENMENU_TRACK + 1u);
    EXPECT_EQ(Front(30 + 2 + 92 + 3, 127), GENMENU_THUMB + 1u);
}

TEST_F(StdMenuDrawTest, SliderJumpsDragsAndSnapsBackFarAway)
{
    stdMenu_Prepare(&menu);
    // A press on the track away from the thumb jumps there; moving then does nothing.
    Mouse(slider, STDMENU_EVENT_MOUSEDOWN, 100, 128);
    EXPECT_EQ(slider.value, 7);
    EXPECT_EQ(slider.state[STDMENU_SLIDER_DRAGGING], 0);
    Mouse(slider, STDMENU_EVENT_MOUSEMOVE, 50, 128);
    EXPECT_EQ(slider.value, 7);

    // A press on the thumb drags it.
    slider.value = 0;
    Mouse(slider, STDMENU_EVENT_MOUSEDOWN, 32, 128);
    EXPECT_EQ(slider.state[STDMENU_SLIDER_DRAGGING], 1);
    Mouse(slider, STDMENU_EVENT_MOUSEMOVE, 76, 128);
    EXPECT_EQ(slider.value, 5);
    EXPECT_EQ(Front(30 + 2 + 46 + 3, 127), GENMENU_THUMB + 0u);
    Mouse(slider, STDMENU_EVENT_MOUSEMOVE, 76, 136 + 40);
    EXPECT_EQ(slider.value, 0) << "40 pixels below: back where it was at the press";
    Mouse(slider, STDMENU_EVENT_MOUSEMOVE, 76, 136 + 30);
    EXPECT_EQ(slider.value, 5) << "within 32 pixels it follows again";
    Mouse(slider, STDMENU_EVENT_MOUSEMOVE, 160, 128);
    EXPECT_EQ(slider.value, 10) << "past the track's end, within reach";
    Mouse(slider, STDMENU_EVENT_MOUSEMOVE, 1, 128);
    EXPECT_EQ(slider.value, 0);
}

} // namespace
