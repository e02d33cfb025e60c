/*
 * Picks the name a configuration document goes by, from where its configuration came from: a fixed
 * language text, the bare file name, or that name set into a format text.
 */
#include "configview/DocumentName.h"

#include "configview/ConfigDocument.h"
#include "language/LanguageManager.h"
#include "language/TextFormat.h"
#include "language/TextIds.h"

#include <QFileInfo>

namespace vandrel {

QString DocumentName(const ConfigDocument& document, const LanguageManager& language) {
    // Only the File and ConverterOverFile cases use this; it drops the folder, so "C:/cfg/a.cfg"
    // gives "a.cfg".
    const QString fileName = QFileInfo(document.filePath()).fileName();
    switch (document.source()) {
    // Breaks out to return an empty name.
    case ConfigDocument::Source::Empty:
        break;
    case ConfigDocument::Source::New:
        return language.Text(text::NewDocument);
    case ConfigDocument::Source::Converter:
        return language.Text(text::UntitledDocument);
    case ConfigDocument::Source::FormerConverter:
        return language.Text(text::FormerConverterDocument);
    case ConfigDocument::Source::File:
        return fileName;
    case ConfigDocument::Source::ConverterOverFile: {
        const FormatArg name(fileName);
        // Passes one text argument, matching the single 's' the format expects.
        return FormatText(language.Text(text::ReadOverFileNameFormat), std::span(&name, 1));
    }
    }
    return QString();
}

} // namespace vandrel
