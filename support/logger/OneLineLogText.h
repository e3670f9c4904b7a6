#pragma once
// A log entry is one line of plain text: row values and server messages may carry line ends,
// other control characters (ESC would drive the terminal that shows the file) and direction
// characters (U+202E shows the rest of a line reversed). Each is written as an escape, so what
// a reader sees is what the entry holds.
#include <QString>

// `text` with CR LF, CR and LF as "\n", TAB as "\t", every other control character (C0, DEL,
// C1 such as NEL) as "\xHH", and the line and paragraph separators and the direction marks,
// embeddings, overrides and isolates as "\uHHHH". Backslashes stay as they are.
QString OneLineLogText(const QString& text);
