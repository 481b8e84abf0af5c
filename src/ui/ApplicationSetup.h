// Everything the program sets for the whole application: its name, look, hint timings, fonts,
// icon and Qt's own texts in Chinese. The program, the window renderer and the window tests all start this
// way.
#pragma once

class QApplication;

// Safe to call more than once.
void ConfigureApplication(QApplication& app);
