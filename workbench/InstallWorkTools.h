#pragma once
// Sets every entry of WorkTools() to the tool the workbench brings for it. The program calls it
// once at start; tests that drive a query window call it too, so the window meets its real tools.
void InstallWorkTools();
