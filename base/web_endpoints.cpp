/*
 * Builds the site's addresses by putting the configured host into fixed http patterns; host()
 * alone reads the setting.
 */
#include "base/web_endpoints.h"

#include "base/config.h"

namespace web {

QString host()
{
    // QStringLiteral joins a prefix to its argument when compiling, so the macro must be a string
    // literal.
    return QStringLiteral(VENNALI_WEB_HOST);
}

QString homePageUrl()
{
    return QStringLiteral("http://%1/").arg(host());
}

QString homePageUrlWithoutSlash()
{
    return QStringLiteral("http://%1").arg(host());
}

QString linkListUrl()
{
    return QStringLiteral("http://%1/en/tangshi.php").arg(host());
}

QString mainStatsUrl()
{
    return QStringLiteral("http://%1/softtj.php?soft=qv740index&ref=shuoming").arg(host());
}

QString aboutStatsUrl()
{
    return QStringLiteral("http://%1/softtj.php?soft=qv740&ref=shuoming").arg(host());
}

} // namespace web
