#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QString>

namespace zarvo {

// The screen wall's configuration and its published pictures.
class ScreenWallApi {
public:
    // GET /screen_wall/config?uuid; `data`: {maxkb, scale, quality, delay, setimg}.
    static QCoro::Task<Json> fetchScreenWallConfig(QString uuid);
    // POST /screen_wall/set_img {uuid, password, base64, url}, sent unsigned; `base64` or `url` may be "".
    static QCoro::Task<Json> fetchScreenWallSetImg(QString uuid, QString password, QString base64, QString url);
};

}  // namespace zarvo
