#pragma once
// The broker's program and tray icon.
#include <QIcon>

QIcon BrokerProgramIcon();
