// What a translation must keep of its model text, as pairs of texts.

#include "engine/uConsistency.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lx::ConsistencyProblems;

std::string Problems(const char* model, const char* translation) {
    std::string r;
    for (const std::string& p : ConsistencyProblems(lx::platform::Utf8ToUtf16(model),
                                                    lx::platform::Utf8ToUtf16(translation)))
        r += (r.empty() ? "" : "; ") + p;
    return r;
}

struct TCase {
    const char* Model;
    const char* Translation;
    const char* Expected; // the problems joined with "; ", "" for none
};

TEST(Consistency, PairsOfModelAndTranslation) {
    const TCase cases[] = {
        // Numbered placeholders may move, not vanish or change.
        {"Open %1 of %2", "%2: открыто %1", ""},
        {"Open %1 files", "Открыть файлы", "placeholders differ: model %1, translation none"},
        {"%1 of %2", "%1 из %3", "placeholders differ: model %1 %2, translation %1 %3"},
        {"%10 items", "%10 штук", ""},
        {"100%", "100 %", ""},
        {"50%% done", "готово на 50%%", ""},
        // printf conversions: a changed one, a lost one, and a changed order.
        {"%d files, %.2f MB", "%d файлов, %.2f МБ", ""},
        {"%d files", "%s файлов",
         "printf conversions differ (their order counts): model %d, "
         "translation %s"},
        {"%s has %d", "%d у %s",
         "printf conversions differ (their order counts): model %s %d, "
         "translation %d %s"},
        {"%1$s has %2$d", "%2$d у %1$s", ""},
        // Braces, numbered and named.
        {"Hello {name}, {0} new", "{0} новых, {name}", ""},
        {"Hello {name}", "Привет {имя}", "placeholders differ: model {name}, translation none"},
        {"{0} left", "осталось {1}", "placeholders differ: model {0}, translation {1}"},
        // Accelerators: '&&' is a literal ampersand, "&amp;" an entity.
        {"&File", "&Файл", ""},
        {"&File", "Файл", "accelerators differ: model has 1 '&', translation 0"},
        {"Save && exit", "Сохранить и выйти", ""},
        {"Tom &amp; Jerry", "Том и Джерри", ""},
        // Leading and trailing white space.
        {"Name: ", "Имя:", "trailing space missing"},
        {" x", " x2", ""},
        {"Name", " Имя", "leading space added"},
        // Line breaks, CR LF counted once.
        {"one\ntwo", "один\r\nдва", ""},
        {"one\ntwo", "один два", "line breaks differ: model 1, translation 0"},
        // Tags, in any order, names ignoring case.
        {"<b>Bold</b> and <i>it</i>", "<I>курсив</I> и <B>жирный</B>", ""},
        {"<b>Bold</b>", "Жирный", "tags differ: model </b> <b>, translation none"},
        {"a < b and c > d", "a < b и c > d", ""},
        // Empty, and identical to a text of several words.
        {"Cancel", "", "empty translation"},
        {"", "", ""},
        {"Open the file", "Open the file", "translation identical to the model text"},
        {"OK", "OK", ""},
        {"1 / 2", "1 / 2", ""},
        // Several problems in one translation, each reported.
        {"&Open %1 ", "Открыть",
         "placeholders differ: model %1, translation none; accelerators "
         "differ: model has 1 '&', translation 0; trailing space missing"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Problems(c.Model, c.Translation), c.Expected)
            << "model \"" << c.Model << "\", translation \"" << c.Translation << "\"";
}

} // namespace
