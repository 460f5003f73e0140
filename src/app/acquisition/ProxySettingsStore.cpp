/*
 * Keeps the user's proxy settings in one QSettings object and runs the password through a
 * SecretBox on its way in and out. The text readers share one helper, which tells a missing value
 * (empty string) from one of the wrong type (no value). TfrmProxy asks keyExists and hasOptions
 * before it reads the rest, and calls write with the options word that its form check produced.
 */
#include "app/acquisition/ProxySettingsStore.h"

#include "platform/secret/SecretBox.h"

#include <QByteArray>
#include <QFileInfo>
#include <QVariant>

namespace trendmill {

namespace {

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

} // namespace

ProxySettingsStore::ProxySettingsStore() : m_settings(QStringLiteral("Brackfern"), QStringLiteral("Proxy")) {}

std::filesystem::path ProxySettingsStore::keyFile() const
{
    const QFileInfo file(m_settings.fileName());
    return std::filesystem::path(file.absolutePath().toStdString()) / "Proxy.key";
}

bool ProxySettingsStore::keyExists() const
{
    // A settings file that cannot be read counts as absent, and so does one without a single
    // value.
    return m_settings.status() == QSettings::NoError && !m_settings.allKeys().isEmpty();
}

bool ProxySettingsStore::hasOptions() const
{
    return m_settings.contains(key(proxyValueNames::options));
}

std::optional<uint32_t> ProxySettingsStore::options() const
{
    const QVariant v = m_settings.value(key(proxyValueNames::options));
    bool ok = false;
    qlonglong n = 0;
    // Types other than integers and text leave ok false, so they end as no value.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::QString:
        // Settings files keep numbers as text.
        n = v.toLongLong(&ok);
        break;
    default:
        break;
    }
    // The range takes in both the signed and the unsigned reading of 32 bits. For example, write
    // stores 0x80000001 as -2147483647, and the cast below turns that back into 0x80000001.
    if (!ok || n < INT32_MIN || n > UINT32_MAX)
        return std::nullopt;
    return uint32_t(n);
}

std::optional<std::string> ProxySettingsStore::text(const char* name) const
{
    const QVariant v = m_settings.value(key(name));
    if (!v.isValid())
        return std::string();
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString().toStdString();
}

std::optional<std::string> ProxySettingsStore::address() const
{
    return text(proxyValueNames::address);
}

std::optional<std::string> ProxySettingsStore::username() const
{
    return text(proxyValueNames::username);
}

std::optional<std::string> ProxySettingsStore::password() const
{
    const QVariant v = m_settings.value(key(proxyValueNames::password));
    // The stored type tells the two forms apart. The span points into sealed without copying, so
    // sealed has to stay alive during the call.
    if (v.typeId() == QMetaType::QByteArray) {
        const QByteArray sealed = v.toByteArray();
        return SecretBox(keyFile()).unprotect(
            std::span(reinterpret_cast<const uint8_t*>(sealed.constData()), size_t(sealed.size())));
    }
    // A password stored as text (by an older program) is used as it stands.
    return text(proxyValueNames::password);
}

void ProxySettingsStore::write(const std::string& address, uint32_t options, const std::string& username,
                               const std::string& password)
{
    m_settings.setValue(key(proxyValueNames::address), QString::fromStdString(address));
    m_settings.setValue(key(proxyValueNames::options), int32_t(options));
    m_settings.setValue(key(proxyValueNames::username), QString::fromStdString(username));
    // The else branch also clears a password left by an earlier write, which would otherwise stand
    // beside the new username.
    if (std::optional<std::vector<uint8_t>> sealed = SecretBox(keyFile()).protect(password))
        m_settings.setValue(key(proxyValueNames::password),
                            QByteArray(reinterpret_cast<const char*>(sealed->data()), qsizetype(sealed->size())));
    else
        m_settings.remove(key(proxyValueNames::password));
    m_settings.sync();
}

} // namespace trendmill
