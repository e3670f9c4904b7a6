#pragma once
// Whether a bound connection string reaches its database through unixODBC (the driver reads the
// ADO-style "Password" key as well as PWD).
#include <QString>

bool OdbcConnects(const QString& connectionString, QString* diagnostic = nullptr);
