#pragma once
// Spell checking of a language with Hunspell and the dictionaries installed
// on the system (Debian's hunspell-* packages put them in /usr/share/hunspell).
// A language without a dictionary simply has no speller.

#include <QString>
#include <QStringList>
#include <QSyntaxHighlighter>

#include <memory>

class Hunspell;
struct UConverter;

namespace lx::editor {

/// The folders searched for dictionaries: $LX_DICTIONARY_PATH (':'-separated)
/// when set, else the system's.
QStringList DictionaryFolders();
/// The dictionary of a locale ("ru_RU", "en-US", "de"): its .dic file, the
/// exact locale first, then any of the same language; empty when none.
QString FindDictionary(const QString& locale);

class TSpeller {
public:
    /// The speller of a locale, or null when no dictionary is installed (or
    /// the one there cannot be read).
    static std::shared_ptr<TSpeller> ForLanguage(const QString& locale);
    ~TSpeller();
    TSpeller(const TSpeller&) = delete;
    TSpeller& operator=(const TSpeller&) = delete;

    bool Check(const QString& word) const;
    QStringList Suggest(const QString& word) const;
    /// The dictionary file in use.
    const QString& Dictionary() const { return FDictionary; }

private:
    TSpeller(std::unique_ptr<Hunspell> hunspell, UConverter* converter, QString dictionary);
    std::string Encode(const QString& word, bool& ok) const;
    QString Decode(const std::string& bytes) const;
    std::unique_ptr<Hunspell> FHunspell;
    UConverter* FConverter; // null for UTF-8 dictionaries
    QString FDictionary;
};

/// Underlines the words of a document that the speller does not know.
class TSpellHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    TSpellHighlighter(QTextDocument* document, std::shared_ptr<TSpeller> speller);
    /// The words marked now, in document order.
    QStringList Misspelled() const;

protected:
    void highlightBlock(const QString& text) override;

private:
    std::shared_ptr<TSpeller> FSpeller;
};

/// The words of a text, with their positions, as the speller takes them.
struct TWordAt {
    int Start;
    QString Word;
};
std::vector<TWordAt> SplitWords(const QString& text);

} // namespace lx::editor
