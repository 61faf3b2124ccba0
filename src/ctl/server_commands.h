#pragma once

#include <QCoroTask>
#include <QStringList>

namespace zarvo::ctl {

// The custom servers, stored as the settings screen stores them: the address(es) first, then the
// switch. --off turns the switch off and keeps the saved address, as the screen's switch does.
QCoro::Task<int> serverApi(QStringList arguments);
QCoro::Task<int> serverWss(QStringList arguments);
QCoro::Task<int> serverTurn(QStringList arguments);
QCoro::Task<int> serverShow(QStringList arguments);

}  // namespace zarvo::ctl
