#pragma once

#include <QString>

// A text shown as a menu caption as it is: "&" would otherwise become an accelerator.
inline QString MenuCaption(QString text) {
    return text.replace(u'&', QStringLiteral("&&"));
}
