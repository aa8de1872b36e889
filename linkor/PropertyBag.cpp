/*
 * Keeps saved properties in either a map in memory or a settings group, reading with a caller's
 * default and storing only values that differ from it.
 */
#include "PropertyBag.h"

namespace linkor {

QVariant MapPropertyBag::ReadProperty(const QString &key, const QVariant &defaultValue) const
{
    return values.value(key, defaultValue);
}

void MapPropertyBag::WriteProperty(const QString &key, const QVariant &value, const QVariant &defaultValue)
{
    // Writing the default removes the key, so a later read returns whatever default that caller
    // passes.
    if (value == defaultValue)
        values.remove(key);
    else
        values.insert(key, value);
}

QVariant SettingsPropertyBag::ReadProperty(const QString &key, const QVariant &defaultValue) const
{
    return settings_.value(path(key), defaultValue);
}

void SettingsPropertyBag::WriteProperty(const QString &key, const QVariant &value, const QVariant &defaultValue)
{
    if (value == defaultValue)
        settings_.remove(path(key));
    else
        settings_.setValue(path(key), value);
}

} // namespace linkor
