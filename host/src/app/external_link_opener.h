#pragma once

#include <QString>

namespace zephro {

enum class LinkOpening { Opened, Refused, Failed };

// Opens an http, https, mailto or tel link with the system's default handler; any other link
// is refused without effect.
LinkOpening openExternalLink(const QString& url);

}  // namespace zephro
