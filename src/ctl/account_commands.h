#pragma once

#include <QCoroTask>
#include <QStringList>

namespace zarvo::ctl {

// account register|login CODE PASSWORD: checked with the API as the account dialog does; the pair is
// stored only when the server accepts it.
QCoro::Task<int> accountRegister(QStringList arguments);
QCoro::Task<int> accountLogin(QStringList arguments);
// account show [--show-password]
QCoro::Task<int> accountShow(QStringList arguments);

}  // namespace zarvo::ctl
