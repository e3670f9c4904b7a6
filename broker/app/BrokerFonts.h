#pragma once
// The bold caption font of the broker's windows (the list captions, the question).
#include <QFont>

QFont BrokerCaptionFont(int pointSize);
