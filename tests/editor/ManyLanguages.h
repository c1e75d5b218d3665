#pragma once
// A working folder of 61 languages (English and 60 others, right-to-left
// scripts and names with '&' among them), each pack in UTF8 with the same
// variables, every text written in its language's script.

#include "platform/Locales.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace lx::test {

struct TLanguage {
    unsigned Lcid;
    const char* Word; ///< "settings" in the language's script
};

inline const std::vector<TLanguage>& ManyLanguages() {
    static const std::vector<TLanguage> all = {
        {0x0409, "Settings"},
        {0x0401, "الإعدادات"},
        {0x0402, "Настройки"},
        {0x0403, "Configuració"},
        {0x0404, "設定"},
        {0x0405, "Nastavení"},
        {0x0406, "Indstillinger"},
        {0x0407, "Einstellungen"},
        {0x0408, "Ρυθμίσεις"},
        {0x040A, "Ajustes"},
        {0x040B, "Asetukset"},
        {0x040C, "Paramètres"},
        {0x040D, "הגדרות"},
        {0x040E, "Beállítások"},
        {0x040F, "Stillingar"},
        {0x0410, "Impostazioni"},
        {0x0411, "設定"},
        {0x0412, "설정"},
        {0x0413, "Instellingen"},
        {0x0414, "Innstillinger"},
        {0x0415, "Ustawienia"},
        {0x0416, "Configurações"},
        {0x0418, "Setări"},
        {0x0419, "Настройки"},
        {0x041A, "Postavke"},
        {0x041B, "Nastavenia"},
        {0x041C, "Cilësimet"},
        {0x041D, "Inställningar"},
        {0x041E, "การตั้งค่า"},
        {0x041F, "Ayarlar"},
        {0x0420, "ترتیبات"},
        {0x0421, "Pengaturan"},
        {0x0422, "Налаштування"},
        {0x0423, "Налады"},
        {0x0424, "Nastavitve"},
        {0x0425, "Seaded"},
        {0x0426, "Iestatījumi"},
        {0x0427, "Nustatymai"},
        {0x0429, "تنظیمات"},
        {0x042A, "Cài đặt"},
        {0x042B, "Կարգավորումներ"},
        {0x042D, "Ezarpenak"},
        {0x042F, "Поставки"},
        {0x0436, "Instellings"},
        {0x0437, "პარამეტრები"},
        {0x0439, "सेटिंग्स"},
        {0x043E, "Tetapan"},
        {0x043F, "Баптаулар"},
        {0x0441, "Mipangilio"},
        {0x0443, "Sozlamalar"},
        {0x0445, "সেটিংস"},
        {0x0449, "அமைப்புகள்"},
        {0x044A, "సెట్టింగ్‌లు"},
        {0x0456, "Configuración"},
        {0x0804, "设置"},
        {0x0816, "Definições"},
        {0x081A, "Podešavanja"},
        {0x0C0A, "Configuración"},
        {0x141A, "Postavke"},
        {0x0C1A, "Подешавања"},
        {0x0809, "Settings"},
    };
    return all;
}

/// The variables of every pack: LANG_F<k>_V<j>, `forms` folders of `vars` each.
inline std::string VarName(int form, int var) {
    return "LANG_F" + std::to_string(form) + "_V" + std::to_string(var);
}

/// Writes the packs into `folder` of `dir`, one per language, named by the
/// language's abbreviation; returns the pack names in file order as written.
inline std::vector<std::string> WriteManyLanguages(const TempDir& dir, const std::string& folder,
                                                   int forms = 10, int vars = 10) {
    std::vector<std::string> names;
    for (const TLanguage& l : ManyLanguages()) {
        char lcid[16];
        std::snprintf(lcid, sizeof lcid, "$%04X", l.Lcid);
        std::string name = platform::AbbreviationOfLCID(l.Lcid);
        if (std::find(names.begin(), names.end(), name) != names.end())
            name += lcid + 1; // two locales of one language

        std::string text = "<SYSTEM>\r  <ENCODING>UTF8</ENCODING>\r  <LCID>" + std::string(lcid) +
                           "</LCID>\r</SYSTEM>\r<LANG>\r";
        for (int f = 0; f < forms; ++f) {
            text += "  <F" + std::to_string(f) + ">\r";
            for (int v = 0; v < vars; ++v)
                text += "    <V" + std::to_string(v) + ">" + l.Word + " " + std::to_string(f) +
                        "." + std::to_string(v) + ": %1</V" + std::to_string(v) + ">\r";
            text += "  </F" + std::to_string(f) + ">\r";
        }
        text += "</LANG>\r";
        dir.Write(folder + "/" + name + ".lng", text);
        names.push_back(name);
    }
    return names;
}

} // namespace lx::test
