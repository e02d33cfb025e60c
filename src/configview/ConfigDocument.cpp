/*
 * Holds the record being edited next to the saved record it is compared with, and moves the
 * document between sources as files are read and written and records come from the converter.
 * Every change of source, path or modified flag goes through setState. startOver replaces the
 * record, the saved record and the device information together for New, Open, and a read into an
 * empty document. File reads go into scratch values first and are taken over only on success.
 * Writes update the saved record and the state only when the write succeeds.
 */
#include "configview/ConfigDocument.h"

#include "config/AccessPassword.h"
#include "config/ConfigFile.h"

#include <QFile>

#include <algorithm>

namespace vandrel {

ConfigDocument::ConfigDocument(QObject* parent) : QObject(parent) {}

int ConfigDocument::documentFlags() const {
    // Example: an open document with edits gives 0x1, and a closed one gives 0x2.
    return (modified_ ? Modified : 0) | (isEmpty() ? EmptyFlag : 0);
}

void ConfigDocument::setState(Source source, const QString& path, bool modified) {
    // A call that changes nothing emits nothing, so stateChanged listeners react only to real
    // changes.
    if (source == source_ && path == filePath_ && modified == modified_) {
        return;
    }
    source_ = source;
    filePath_ = path;
    modified_ = modified;
    emit stateChanged();
}

void ConfigDocument::startOver(const ConverterConfig& contents, const DeviceInfo& info,
                               Source source, const QString& path, bool modified) {
    record_ = contents;
    // The record and the saved record start equal, so no page counts as changed.
    saved_ = contents;
    deviceInfo_ = info;
    // The state first: whoever follows `opened` sees the new document whole.
    setState(source, path, modified);
    emit opened();
    emit deviceInfoChanged();
    emit savedRecordChanged();
}

void ConfigDocument::newDocument() {
    ConverterConfig defaults;
    // ResetToDefaults fills the record, which then opens like a given one.
    ResetToDefaults(&defaults);
    newDocument(defaults);
}

void ConfigDocument::newDocument(const ConverterConfig& contents) {
    startOver(contents, DeviceInfo{}, Source::New, QString(), false);
}

int ConfigDocument::load(const QString& path) {
    ConverterConfig scratch;
    DeviceInfo scratchInfo;
    // Reads into scratch values, so a failed read leaves the record, the device information and
    // the state untouched.
    const int code =
        ReadConfigFile(QFile::encodeName(path).toStdString(), scratch, &scratchInfo.firmwareVersion,
                       &scratchInfo.loaderVersion, &scratchInfo.systemInfoNumber);
    if (code == kConfigLoaded) {
        startOver(scratch, scratchInfo, Source::File, path, false);
    }
    return code;
}

int ConfigDocument::write(const QString& path) {
    const int code = WriteConfigFile(QFile::encodeName(path).toStdString(), record_, deviceInfo_);
    if (code == kConfigWritten) {
        // Only a successful write makes the written record the saved one and the path the
        // document's file.
        saved_ = record_;
        setState(Source::File, path, false);
        emit savedRecordChanged();
    }
    return code;
}

int ConfigDocument::save() {
    // An empty document has nothing to write; it answers the failure code without touching any
    // file.
    if (isEmpty()) {
        return kConfigWriteFailed;
    }
    return write(filePath_);
}

int ConfigDocument::saveAs(const QString& path) {
    if (isEmpty() || path.isEmpty()) {
        return kConfigWriteFailed;
    }
    return write(path);
}

void ConfigDocument::takeRead(const ConverterConfig& received) {
    // An empty document starts over as a converter document with no file, with empty device
    // information, and counted as modified.
    if (isEmpty()) {
        startOver(received, DeviceInfo{}, Source::Converter, QString(), true);
        return;
    }
    // Both become the read record, so pages compare against what the converter holds; the device
    // information stays as it was.
    record_ = received;
    saved_ = received;
    // A file's document keeps its file: saving it replaces that file's configuration.
    const bool overFile = !filePath_.isEmpty();
    setState(overFile ? Source::ConverterOverFile : Source::Converter, filePath_, true);
    emit recordReplaced();
    emit savedRecordChanged();
}

void ConfigDocument::takeDeviceInfo(const DeviceInfo& info) {
    deviceInfo_ = info;
    emit deviceInfoChanged();
}

void ConfigDocument::takeWritten(const ConverterConfig& written) {
    // Only a confirmation of exactly the bytes now in the record counts; if the record was edited
    // since the write, saved_ stays as it was.
    if (isEmpty() || written.bytes != record_.bytes) {
        return;
    }
    saved_ = written;
    // Without a file the document is the converter's configuration now, still to be saved.
    if (filePath_.isEmpty()) {
        // A document with a file keeps its source and flag; only its saved record moves.
        setState(Source::Converter, filePath_, true);
    }
    emit savedRecordChanged();
}

void ConfigDocument::takeConverterRecord(const ConverterConfig& record, const DeviceInfo& info) {
    startOver(record, info, Source::Converter, QString(), true);
}

void ConfigDocument::converterChanged() {
    // Only the two converter sources change; every other source stays.
    switch (source_) {
    case Source::Converter:
        setState(Source::FormerConverter, filePath_, modified_);
        break;
    case Source::ConverterOverFile:
        // What it holds is no longer the converter's; it differs from its file all the same.
        setState(Source::File, filePath_, true);
        break;
    default:
        break;
    }
}

void ConfigDocument::close() {
    if (isEmpty()) {
        return;
    }
    // Only the state goes to Empty; the record and the saved record keep their bytes.
    setState(Source::Empty, QString(), false);
    emit closed();
}

void ConfigDocument::takeEdits(const ConverterConfig& edited, std::span<const RecordBlock> blocks) {
    if (isEmpty()) {
        return;
    }
    bool changed = false;
    for (const RecordBlock& block : blocks) {
        // Each block is copied at the same offset in both records, so every block must lie inside
        // both byte arrays.
        const auto from = edited.bytes.begin() + static_cast<std::ptrdiff_t>(block.offset);
        const auto to = record_.bytes.begin() + static_cast<std::ptrdiff_t>(block.offset);
        const auto size = static_cast<std::ptrdiff_t>(block.size);
        // Once a differing block is found, changed stays true; later blocks are still copied.
        changed = changed || !std::equal(from, from + size, to);
        std::copy_n(from, size, to);
    }
    if (changed) {
        // Source and path stay, and only the modified flag is set. Copying bytes that were already
        // equal leaves the state as it was.
        setState(source_, filePath_, true);
    }
}

void ConfigDocument::stampAccessPassword(std::string_view password) {
    // Changes record_ but not saved_ or the state, and emits nothing.
    vandrel::stampAccessPassword(record_, password);
}

} // namespace vandrel
