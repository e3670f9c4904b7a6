#pragma once
// The padlock shown in the title bars of the tool's dialogs and in its about box.
#include <QIcon>

QIcon MorvelEncryptionIcon();
