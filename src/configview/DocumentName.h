#pragma once

#include <QString>

namespace vandrel {

class ConfigDocument;
class LanguageManager;

// The name a document goes by in the title and the save question: its file's name, or, without
// a file, what its configuration is. Only a document that shows what the converter holds, as far
// as the window knows, is called the converter's. Empty while no configuration is open.
QString DocumentName(const ConfigDocument& document, const LanguageManager& language);

} // namespace vandrel
