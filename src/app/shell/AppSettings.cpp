/*
 * Moves settings between the window's controls, a WindowSettings value and QSettings.
 * captureWindowSettings() and applyWindowSettings() are mirror images: each handles the form's own
 * controls first and then passes the same value to every page for its part. The store class only
 * reads and writes single named values and knows nothing of the window.
 */
#include "app/shell/AppSettings.h"

#include "app/shell/ListBoxes.h"
#include "app/shell/Page.h"
#include "app/shell/TForm1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace trendmill {

namespace {

QString key(std::string_view name)
{
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// The label's palette is where the average's colour is kept, so capturing reads it back from there
// and setColour() writes the same role.
int colourOf(const QLabel* label)
{
    const QColor c = label->palette().color(QPalette::WindowText);
    return colourCode({uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())});
}

void setColour(QLabel* label, int code)
{
    const Rgb rgb = colourFromCode(code);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(rgb.red, rgb.green, rgb.blue));
    label->setPalette(p);
}

} // namespace

QtSettingsStore::QtSettingsStore() : m_settings(QStringLiteral("Brackfern"), QStringLiteral("Trendmill")) {}

bool QtSettingsStore::keyExists() const
{
    // One readable key is enough, so single values can still be absent when this returns true.
    return !m_settings.allKeys().isEmpty();
}

StoredValue QtSettingsStore::value(std::string_view name) const
{
    const QVariant v = m_settings.value(key(name));
    // An absent name returns the default StoredValue. Where QSettings keeps its data in a text
    // file, as on Linux, a number saved by an earlier run comes back as a string, so an integer
    // setting can arrive here as Text.
    StoredValue r;
    if (!v.isValid())
        return r;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        r.kind = StoredValue::Kind::Integer;
        r.integer = v.toLongLong();
        break;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        r.kind = StoredValue::Kind::Text;
        r.text = v.toString().toStdString();
        break;
    default:
        r.kind = StoredValue::Kind::Other;
    }
    return r;
}

void QtSettingsStore::setInteger(std::string_view name, int32_t v)
{
    m_settings.setValue(key(name), int(v));
}

void QtSettingsStore::setText(std::string_view name, std::string_view v)
{
    m_settings.setValue(key(name), QString::fromUtf8(v.data(), qsizetype(v.size())));
}

void QtSettingsStore::remove(std::string_view name)
{
    m_settings.remove(key(name));
}

WindowSettings captureWindowSettings(TForm1& f)
{
    WindowSettings s;
    s.maximized = f.windowState() & Qt::WindowMaximized;
    // A combo box with nothing chosen reports -1, which is stored as 0.
    s.rangeIndex = std::max(0, f.lstRange->currentIndex());
    const QSize outer = f.outerSize();
    s.width = outer.width();
    s.height = outer.height();
    s.showGrid = f.chkShowGrid->isChecked();
    s.colour1 = colourOf(f.lblAvg1);
    s.colour2 = colourOf(f.lblAvg2);
    s.url = f.priceServerUrl();
    for (const std::unique_ptr<Page>& page : f.pages())
        page->captureSettings(s);
    return s;
}

void applyWindowSettings(TForm1& f, const WindowSettings& s)
{
    // Adding the flag keeps the other window states. A stored size is used only when the window is
    // not maximized and both width and height are present.
    if (s.maximized)
        f.setWindowState(f.windowState() | Qt::WindowMaximized);
    else if (s.width && s.height)
        f.setOuterSize(QSize(*s.width, *s.height));
    setComboIndex(f.lstRange, s.rangeIndex);
    f.chkShowGrid->setChecked(s.showGrid);
    setColour(f.lblAvg1, s.colour1);
    setColour(f.lblAvg2, s.colour2);
    // With no stored address, the form keeps the one it has.
    if (s.url)
        f.setPriceServerUrl(*s.url);
    for (const std::unique_ptr<Page>& page : f.pages())
        page->applySettings(s);
}

} // namespace trendmill
