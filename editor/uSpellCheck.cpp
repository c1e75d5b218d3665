/*
 * Finds a Hunspell dictionary for a locale, wraps it in a speller that converts words between Qt's
 * UTF-16 and the dictionary's own encoding, and splits text into the words to check.
 * FindDictionary picks the .dic file, ForLanguage opens it with the .aff beside it and an ICU
 * converter when the encoding is not UTF-8, and Check and Suggest pass through Encode and Decode.
 * The highlighter runs SplitWords on each block and underlines the words Check rejects, and
 * Misspelled reads those underlines back from the block layouts.
 */
#include "uSpellCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>

#include <hunspell/hunspell.hxx>
#include <unicode/ucnv.h>

#include <cstdlib>

namespace lx::editor {

QStringList DictionaryFolders() {
    // An unset or empty variable falls back to the system folders; empty parts are skipped, so
    // "a::b" gives two folders.
    if (const char* env = std::getenv("LX_DICTIONARY_PATH"); env && *env)
        return QString::fromLocal8Bit(env).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell"),
            QStringLiteral("/usr/share/myspell/dicts")};
}

QString FindDictionary(const QString& locale) {
    QString name = locale;
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    // For example "en-US.UTF-8@euro" becomes "en_US.UTF-8@euro" and then "en_US", with language
    // "en".
    name = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    const QString language = name.section(QLatin1Char('_'), 0, 0);
    // A locale that is empty or starts with '_' has no language, so it has no dictionary.
    if (language.isEmpty())
        return {};
    const QStringList folders = DictionaryFolders();
    // A .dic file counts only when an .aff file of the same stem exists; left(size - 4) drops
    // ".dic".
    auto usable = [](const QString& dic) {
        return QFileInfo::exists(dic) &&
               QFileInfo::exists(dic.left(dic.size() - 4) + QStringLiteral(".aff"));
    };
    // The exact name is tried in every folder before any fallback, so an exact match in a later
    // folder beats a same-language file in an earlier one.
    for (const QString& folder : folders)
        if (const QString dic = folder + QLatin1Char('/') + name + QStringLiteral(".dic");
            usable(dic))
            return dic;
    for (const QString& folder : folders) {
        // For language "de" this matches "de.dic" or "de_*.dic", sorted by name, so "de_AT.dic" is
        // tried before "de_DE.dic".
        QStringList found = QDir(folder).entryList(
            {language + QStringLiteral(".dic"), language + QStringLiteral("_*.dic")}, QDir::Files,
            QDir::Name);
        for (const QString& f : found)
            if (const QString dic = folder + QLatin1Char('/') + f; usable(dic))
                return dic;
    }
    return {};
}

std::shared_ptr<TSpeller> TSpeller::ForLanguage(const QString& locale) {
    const QString dic = FindDictionary(locale);
    if (dic.isEmpty())
        return nullptr;
    const QByteArray dicPath = QFile::encodeName(dic);
    const QByteArray affPath = QFile::encodeName(dic.left(dic.size() - 4) + QStringLiteral(".aff"));
    auto hunspell = std::make_unique<Hunspell>(affPath.constData(), dicPath.constData());
    // When the encoding is missing or is UTF-8 (either spelling, any case), words pass as UTF-8
    // bytes and no converter is made.
    const char* encoding = hunspell->get_dic_encoding();
    UConverter* converter = nullptr;
    if (encoding && *encoding && qstricmp(encoding, "UTF-8") != 0 &&
        qstricmp(encoding, "UTF8") != 0) {
        UErrorCode error = U_ZERO_ERROR;
        converter = ucnv_open(encoding, &error);
        if (U_FAILURE(error))
            return nullptr; // a dictionary in an encoding we cannot convert to
        // The STOP callback turns an unmappable character into an error instead of a substitute
        // byte, so Encode can report it.
        ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                              &error);
    }
    // The constructor is private, so make_shared cannot reach it and the pointer is built from
    // new.
    return std::shared_ptr<TSpeller>(new TSpeller(std::move(hunspell), converter, dic));
}

TSpeller::TSpeller(std::unique_ptr<Hunspell> hunspell, UConverter* converter, QString dictionary)
    : FHunspell(std::move(hunspell)), FConverter(converter), FDictionary(std::move(dictionary)) {}

TSpeller::~TSpeller() {
    if (FConverter)
        ucnv_close(FConverter);
}

std::string TSpeller::Encode(const QString& word, bool& ok) const {
    ok = true;
    if (!FConverter)
        return word.toStdString();
    // Allows four bytes per UTF-16 unit plus four, so a 5-unit word gets 24 bytes; output that
    // does not fit fails the conversion and counts as not encodable.
    std::string out(static_cast<std::size_t>(word.size()) * 4 + 4, '\0');
    UErrorCode error = U_ZERO_ERROR;
    const int32_t n = ucnv_fromUChars(FConverter, out.data(), static_cast<int32_t>(out.size()),
                                      reinterpret_cast<const UChar*>(word.utf16()),
                                      static_cast<int32_t>(word.size()), &error);
    if (U_FAILURE(error)) {
        ok = false; // a character the dictionary's alphabet lacks
        return {};
    }
    out.resize(static_cast<std::size_t>(n));
    return out;
}

QString TSpeller::Decode(const std::string& bytes) const {
    if (!FConverter)
        return QString::fromStdString(bytes);
    // Allows two UTF-16 units per byte plus two.
    std::u16string out(bytes.size() * 2 + 2, u'\0');
    UErrorCode error = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(FConverter, reinterpret_cast<UChar*>(out.data()),
                                    static_cast<int32_t>(out.size()), bytes.data(),
                                    static_cast<int32_t>(bytes.size()), &error);
    // A suggestion that cannot be decoded comes back empty, and Suggest drops it.
    if (U_FAILURE(error))
        return {};
    out.resize(static_cast<std::size_t>(n));
    return QString::fromStdU16String(out);
}

bool TSpeller::Check(const QString& word) const {
    bool ok = false;
    const std::string bytes = Encode(word, ok);
    // A word that cannot be encoded in the dictionary's alphabet counts as misspelled.
    return ok && FHunspell->spell(bytes);
}

QStringList TSpeller::Suggest(const QString& word) const {
    bool ok = false;
    const std::string bytes = Encode(word, ok);
    QStringList list;
    if (!ok)
        return list;
    for (const std::string& s : FHunspell->suggest(bytes))
        if (const QString w = Decode(s); !w.isEmpty())
            list << w;
    return list;
}

std::vector<TWordAt> SplitWords(const QString& text) {
    std::vector<TWordAt> words;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    qsizetype start = -1;
    // Each start-of-item boundary opens a word, and the next end-of-item boundary closes it.
    while (finder.position() < text.size()) {
        const auto reasons = finder.boundaryReasons();
        if (reasons & QTextBoundaryFinder::StartOfItem)
            start = finder.position();
        if (finder.toNextBoundary() < 0)
            break;
        if ((finder.boundaryReasons() & QTextBoundaryFinder::EndOfItem) && start >= 0) {
            const QString word = text.mid(start, finder.position() - start);
            // Numbers and placeholders are no words to check.
            bool letters = false;
            // Only words with a letter and no digit are kept: "abc" is checked, "v2" and "42" are
            // not.
            for (QChar c : word)
                letters = letters || c.isLetter();
            bool digits = false;
            for (QChar c : word)
                digits = digits || c.isDigit();
            if (letters && !digits)
                words.push_back({static_cast<int>(start), word});
            // Resetting means an end boundary that follows no new start adds nothing.
            start = -1;
        }
    }
    return words;
}

TSpellHighlighter::TSpellHighlighter(QTextDocument* document, std::shared_ptr<TSpeller> speller)
    : QSyntaxHighlighter(document), FSpeller(std::move(speller)) {}

void TSpellHighlighter::highlightBlock(const QString& text) {
    if (!FSpeller)
        return;
    // setFormat affects only the block being highlighted; unknown words get a red spell-check
    // underline.
    QTextCharFormat wrong;
    wrong.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    wrong.setUnderlineColor(Qt::red);
    for (const TWordAt& w : SplitWords(text))
        if (!FSpeller->Check(w.Word))
            setFormat(w.Start, static_cast<int>(w.Word.size()), wrong);
}

QStringList TSpellHighlighter::Misspelled() const {
    // What the layout underlines, as the user sees it.
    QStringList words;
    if (!document())
        return words;
    // QSyntaxHighlighter stores its formats in each block's layout, so this reflects the last
    // highlighting pass, not a fresh check.
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        for (const QTextLayout::FormatRange& r : b.layout()->formats())
            if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                words << b.text().mid(r.start, r.length);
    return words;
}

} // namespace lx::editor
