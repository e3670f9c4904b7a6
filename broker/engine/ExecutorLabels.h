#pragma once
// How the job executor's log lines name its steps.
#include <QString>

inline const QString kPre = QStringLiteral("Pre");
inline const QString kSource = QStringLiteral("Source");
inline const QString kDestination = QStringLiteral("Destination");
inline const QString kMark = QStringLiteral("Mark");
inline const QString kPreMark = QStringLiteral("Pre Mark");
// The premark request when the pre step is on the agent.
inline const QString kAgentPreMark = QStringLiteral("pre_mark");
