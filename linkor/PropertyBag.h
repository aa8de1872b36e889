#pragma once
// Where a host keeps the control's saved properties: values by key, read with a default.
#include <QSettings>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace linkor {

class PropertyBag {
public:
    virtual ~PropertyBag() = default;
    // The stored value, or defaultValue when the key is absent.
    virtual QVariant ReadProperty(const QString &key, const QVariant &defaultValue) const = 0;
    // Stores the value; a value equal to its default is not stored (an earlier one is removed).
    virtual void WriteProperty(const QString &key, const QVariant &value, const QVariant &defaultValue) = 0;
};

class MapPropertyBag : public PropertyBag {
public:
    QVariant ReadProperty(const QString &key, const QVariant &defaultValue) const override;
    void WriteProperty(const QString &key, const QVariant &value, const QVariant &defaultValue) override;
    QVariantMap values;
};

// Saved properties in a settings group (the host's window settings, say).
class SettingsPropertyBag : public PropertyBag {
public:
    SettingsPropertyBag(QSettings &settings, const QString &group) : settings_(settings), group_(group) {}
    QVariant ReadProperty(const QString &key, const QVariant &defaultValue) const override;
    void WriteProperty(const QString &key, const QVariant &value, const QVariant &defaultValue) override;

private:
    QString path(const QString &key) const { return group_.isEmpty() ? key : group_ + QLatin1Char('/') + key; }
    QSettings &settings_;
    QString group_;
};

} // namespace linkor
