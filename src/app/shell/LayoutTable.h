#pragma once

#include <span>

namespace trendmill {

// What kind of widget a line of the layout table makes.
enum class ControlKind {
    PageControl,  // the left page control (PageControl)
    Page,         // a page of it; caption = tab caption
    Button,       // QPushButton
    ToggleButton, // a checkable QToolButton that stays down until clicked again
    Label,        // QLabel, plain text
    Edit,         // QLineEdit; caption = initial text
    ListBox,      // QListWidget, single selection
    MultiListBox, // QListWidget, extended selection
    CheckListBox, // QListWidget whose items carry check boxes
    TabListBox,   // TTabListBox (list box with a tab stop)
    CheckBox,     // QCheckBox; value != 0: ticked
    RadioButton,  // QRadioButton; value != 0: selected
    SpinEdit,     // QSpinBox; min, max, value
    DropDownList, // QComboBox, not editable; caption = items separated by '|', value = item index
    EditCombo,    // QComboBox, editable
    DatePicker,   // QDateEdit with a drop-down calendar
    Grid,         // QTableWidget; min = rows, max = columns
    Memo,         // QPlainTextEdit, read-only
    ScrollBar,    // QScrollBar, horizontal
    PaintBox,     // GraphView
    Image,        // QLabel showing a picture
};

// One control of the main window as designed. Bounds are in pixels relative
// to the parent: the window's client area (parent ""), the page control, or a
// page. Help context -1: none (a click in help mode then shows the topic of
// the nearest parent that has one); 0: the default topic.
struct ControlSpec {
    ControlKind kind;
    const char* name;
    const char* parent;
    const char* caption;
    const char* hint;
    int left, top, width, height;
    int helpContext;
    int min = 0, max = 0, value = 0;
};

// A popup menu item: menu name, item name, caption, shortcut, help context.
struct MenuItemSpec {
    const char* menu;
    const char* name;
    const char* caption;
    const char* shortcut;
    int helpContext;
};

// The whole design of the main window, in creation order (parents first).
std::span<const ControlSpec> layoutTable();
std::span<const MenuItemSpec> menuTable();

// The window's own help context, shown for a click on its background.
inline constexpr int kWindowHelpContext = 40;

// Design size of the client area and the smallest outer size of the window.
inline constexpr int kDesignClientWidth = 844;
inline constexpr int kDesignClientHeight = 518;
inline constexpr int kMinimumOuterWidth = 726;
inline constexpr int kMinimumOuterHeight = 400;
// The normal width of the left page control; any other width is "wide".
inline constexpr int kNormalPageControlWidth = 249;
inline constexpr int kWidePageControlWidth = 465;

} // namespace trendmill
