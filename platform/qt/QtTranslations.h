#pragma once
// Qt's own texts in Japanese: the buttons of message boxes and the file, colour and print
// dialogs would otherwise speak English inside the programs' Japanese windows.

namespace kv::qt {

/// Loads Qt's Japanese translation (qtbase_ja.qm from Qt's translations folder, the Debian
/// package qt6-translations-l10n) into the running application. Needs a QCoreApplication;
/// the translation lives as long as it does. A second call for the same application loads
/// nothing. False when the translation is not installed: Qt's texts then stay English.
bool loadJapaneseQtTranslations();

} // namespace kv::qt
