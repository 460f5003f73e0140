/*
 * Turns the rows of the layout and menu tables into live widgets, popup menus and actions, and
 * answers questions about the result. buildLayout walks the layout table once, finds each parent
 * by name among the widgets already made, lets makeControl create the widget, applies the settings
 * the kinds share and registers it in Controls. Controls holds plain pointers by object name and
 * deletes nothing. keyboardOrder walks the same table again over the finished Controls, and
 * helpContextOf reads back a property set by buildLayout.
 */
#include "app/shell/LayoutBuilder.h"

#include "app/charting/GraphView.h"
#include "app/screening/TTabListBox.h"
#include "app/shell/ListBox.h"
#include "app/shell/PageControl.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>

namespace trendmill {

// The key is the object name, so it must be set before this call. A later action of the same name
// replaces the earlier one, so item names have to differ across all menus, not just within one.
void Controls::addAction(QAction* a)
{
    m_actions.insert(a->objectName(), a);
}

namespace {

QStringList itemsOf(const char* caption)
{
    const QString text = QString::fromUtf8(caption);
    // Splitting an empty string would give one blank item, so that case is kept apart:
    // lstPortfolio, with an empty caption, starts with no items, while "Prefix|Suffix" gives two.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('|'));
}

QListWidget* makeList(QWidget* parent, QAbstractItemView::SelectionMode mode)
{
    auto* list = new ListBox(parent);
    list->setSelectionMode(mode);
    return list;
}

QWidget* makeControl(const ControlSpec& s, QWidget* parent)
{
    const QString caption = QString::fromUtf8(s.caption);
    switch (s.kind) {
    case ControlKind::PageControl:
        return new PageControl(parent);
    case ControlKind::Page: {
        auto* page = new QWidget;
        if (auto* pc = qobject_cast<PageControl*>(parent))
            pc->addPage(page, caption);
        return page;
    }
    case ControlKind::Button: {
        auto* b = new QPushButton(caption, parent);
        // An auto-default button in a dialog is pressed by Enter; turning this off keeps Enter
        // from doing so.
        b->setAutoDefault(false);
        return b;
    }
    case ControlKind::ToggleButton: {
        auto* b = new QToolButton(parent);
        b->setText(caption);
        b->setCheckable(true);
        QFont f = b->font();
        f.setBold(true);
        f.setPixelSize(13);
        b->setFont(f);
        return b;
    }
    case ControlKind::Label: {
        auto* l = new QLabel(caption, parent);
        l->setTextFormat(Qt::PlainText);
        return l;
    }
    case ControlKind::Edit:
        return new QLineEdit(caption, parent);
    case ControlKind::ListBox:
        return makeList(parent, QAbstractItemView::SingleSelection);
    case ControlKind::MultiListBox:
        return makeList(parent, QAbstractItemView::ExtendedSelection);
    case ControlKind::CheckListBox:
        return makeList(parent, QAbstractItemView::SingleSelection);
    case ControlKind::TabListBox:
        return new TTabListBox(parent);
    case ControlKind::CheckBox: {
        auto* c = new QCheckBox(caption, parent);
        c->setChecked(s.value != 0);
        return c;
    }
    case ControlKind::RadioButton: {
        auto* r = new QRadioButton(caption, parent);
        // Radio buttons exclude one another among siblings only, so the pair on tabAverages and
        // the pair on tabBacktest keep separate choices.
        r->setChecked(s.value != 0);
        return r;
    }
    case ControlKind::SpinEdit: {
        auto* spin = new QSpinBox(parent);
        // The range has to come first because setValue clamps: under the default range of 0 to 99,
        // the 200 of spnTestAv2 would become 99.
        spin->setRange(s.min, s.max);
        spin->setValue(s.value);
        return spin;
    }
    case ControlKind::DropDownList:
    case ControlKind::EditCombo: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(s.kind == ControlKind::EditCombo);
        combo->addItems(itemsOf(s.caption));
        // The index counts from 0 and needs the items in place: 5 for lstRange picks "5 years".
        if (combo->count() > 0)
            combo->setCurrentIndex(s.value);
        return combo;
    }
    case ControlKind::DatePicker: {
        auto* d = new QDateEdit(parent);
        d->setCalendarPopup(true);
        return d;
    }
    case ControlKind::Grid: {
        auto* g = new QTableWidget(s.min, s.max, parent);
        g->horizontalHeader()->hide();
        g->verticalHeader()->hide();
        // The minimum is lowered before the default is set, so that rows of 18 pixels are allowed
        // whatever minimum the style brings.
        g->verticalHeader()->setMinimumSectionSize(12);
        g->verticalHeader()->setDefaultSectionSize(18);
        return g;
    }
    case ControlKind::Memo: {
        auto* m = new QPlainTextEdit(parent);
        m->setReadOnly(true);
        m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        return m;
    }
    case ControlKind::ScrollBar:
        return new QScrollBar(Qt::Horizontal, parent);
    case ControlKind::PaintBox:
        return new GraphView(parent);
    case ControlKind::Image: {
        auto* l = new QLabel(parent);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return l;
    }
    }
    // Each kind has its case above. buildLayout uses the result without a null check, so a new
    // kind needs a case here before a table row may use it.
    return nullptr;
}

// Kinds left to the default, such as combos, edits, date pickers and the toggle button btnHint,
// never get the property at all.
bool gatedKind(ControlKind k)
{
    switch (k) {
    case ControlKind::Page:
    case ControlKind::Button:
    case ControlKind::ListBox:
    case ControlKind::MultiListBox:
    case ControlKind::CheckListBox:
    case ControlKind::TabListBox:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::SpinEdit:
    case ControlKind::Grid:
        return true;
    default:
        return false;
    }
}

} // namespace

Controls buildLayout(QWidget* client, QWidget* menuParent)
{
    Controls controls;
    for (const ControlSpec& s : layoutTable()) {
        QWidget* parent = client;
        if (s.parent[0] != '\0') {
            parent = controls.widget(QString::fromLatin1(s.parent));
            // Only widgets made by earlier rows are found: btnAdd needs tabPortfolios, which in
            // turn needs PageControl2. A row placed above its parent ends in the exception.
            if (!parent)
                throw std::logic_error(std::string("layout parent missing for ") + s.name);
        }
        QWidget* w = makeControl(s, parent);
        w->setObjectName(QString::fromLatin1(s.name));
        // Page rows carry zero bounds, and applying them would leave the page without any area.
        if (s.kind != ControlKind::Page)
            w->setGeometry(s.left, s.top, s.width, s.height);
        // 0 is a real value and is stored, as for lstRisers; only a negative one leaves the
        // property unset.
        if (s.helpContext >= 0)
            w->setProperty(kHelpContextProperty, s.helpContext);
        if (s.hint[0] != '\0') {
            const QString hint = QString::fromUtf8(s.hint);
            w->setProperty(kHintProperty, hint);
            w->setAccessibleDescription(hint);
        }
        if (gatedKind(s.kind))
            w->setProperty(kGatedProperty, true);
        // Has to run before add, which would silently replace the first widget under that name.
        if (controls.widget(w->objectName()))
            throw std::logic_error(std::string("layout names a control twice: ") + s.name);
        controls.add(w);
    }

    for (const MenuItemSpec& m : menuTable()) {
        // A menu is made when its name first turns up; later rows with that name append to it, so
        // row order is item order.
        QMenu* menu = controls.menu(QString::fromLatin1(m.menu));
        if (!menu) {
            menu = new QMenu(menuParent);
            menu->setObjectName(QString::fromLatin1(m.menu));
            controls.addMenu(menu);
        }
        QAction* a = menu->addAction(QString::fromUtf8(m.caption));
        a->setObjectName(QString::fromLatin1(m.name));
        if (m.shortcut[0] != '\0')
            a->setShortcut(QKeySequence(QString::fromLatin1(m.shortcut)));
        if (m.helpContext >= 0)
            a->setProperty(kHelpContextProperty, m.helpContext);
        controls.addAction(a);
    }
    return controls;
}

// Sorts the widgets into four groups and joins them, keeping table order inside each. btnUpdate
// has no parent and is a button, so it goes first; then come PageControl2, spnAverage1 with the
// other page controls, and last edtSearch.
QList<QWidget*> keyboardOrder(const Controls& controls)
{
    QList<QWidget*> commands, pageControl, pageControls, rest;
    for (const ControlSpec& s : layoutTable()) {
        QWidget* w = controls.widget(QString::fromLatin1(s.name));
        if (!w)
            continue;
        switch (s.kind) {
        case ControlKind::Page:
        case ControlKind::Label:
        case ControlKind::Image:
            continue;
        case ControlKind::PageControl:
            pageControl.push_back(w);
            continue;
        default:
            break;
        }
        if (s.parent[0] != '\0')
            pageControls.push_back(w);
        else if (s.kind == ControlKind::Button || s.kind == ControlKind::ToggleButton)
            commands.push_back(w);
        else
            rest.push_back(w);
    }
    QList<QWidget*> order;
    // The policy is read at the time of the call, so a change made after buildLayout counts.
    for (QWidget* w : commands + pageControl + pageControls + rest)
        if (w->focusPolicy() != Qt::NoFocus)
            order.push_back(w);
    return order;
}

int helpContextOf(const QWidget* w)
{
    const QVariant v = w->property(kHelpContextProperty);
    // An invalid variant would convert to 0, which stands for the default topic, so a missing
    // property is told apart here.
    return v.isValid() ? v.toInt() : -1;
}

} // namespace trendmill
