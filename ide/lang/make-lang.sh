#!/usr/bin/env bash
# Rebuilds the design package's own packs: RUS.lng (the default Russian texts)
# and ENU.lng (English). Each line of the table is KEY<TAB>RUSSIAN<TAB>ENGLISH;
# every key lands under USERVARIABLES.
#
# usage: ide/lang/make-lang.sh [BUILD_DIR]   (default: build/default)
set -euo pipefail
cd "$(dirname "$0")"
LXPACK="${1:-../../build/default}/tools/lxpack/lxpack"
[[ -x "$LXPACK" ]] || { echo "make-lang.sh: no $LXPACK (build the tools first)" >&2; exit 1; }
lxpack() { "$LXPACK" --sep . "$@"; }

rm -f RUS.lng ENU.lng
lxpack new RUS.lng --encoding UTF8 --lcid 1049
lxpack new ENU.lng --encoding UTF8 --lcid 1033
while IFS=$'\t' read -r key rus enu; do
    [[ -z "$key" ]] && continue
    lxpack set RUS.lng "USERVARIABLES.$key" "$rus"
    lxpack set ENU.lng "USERVARIABLES.$key" "$enu"
done <<'TABLE'
sEditFormRes	Локализовать свойства формы...	Localise Form Properties...
sShowFilter	Фильтр свойств...	Property Filter...
sEditResource	Локализовать ресурсные строки...	Localise Resource Strings...
sRefreshResource	Обновить ресурсные строки	Refresh Resource Strings
sRefreshComplete	Ресурсные строки обновлены.	The resource strings have been refreshed.
sRefreshFalse	Не удалось обновить ресурсные строки.	The resource strings could not be refreshed.
sEditLanguagesList	Языки проекта...	Project Languages...
sAddComponent	Добавить компонент в языковой пакет	Add Component to the Language Pack
sSelectFolder	Выберите папку	Select a Folder
sXMLFormFNNotAvailableQ	У компонента формы не указан файл языкового пакета. Указать его сейчас?	The form component names no language pack file. Choose one now?
sXMLFormFNNotAvailable	Файл языкового пакета формы не указан.	The form's language pack file is not set.
sXMLResFNNotAvailableQ	У компонента ресурсов не указан файл языкового пакета. Указать его сейчас?	The resource component names no language pack file. Choose one now?
sXMLResFNNotAvailable	Файл языкового пакета ресурсов не указан.	The resources' language pack file is not set.
sAccessViolation	Папка языковых пакетов открыта другим пользователем. Изменения не будут сохранены.	Another user has the language pack folder open. Your changes will not be saved.
sWriteViolation	Папка языковых пакетов занята: изменения не сохранены.	The language pack folder is in use: the changes were not saved.
sIOError	Ошибка при работе с языковым пакетом %s	Error while working with the language pack %s
sLangauagesNone	(нет языков)	(no languages)
rsHiddenMark	скрыта	hidden
rsDeletePropQ	Удалить переменную из языкового пакета?	Delete the variable from the language pack?
rsFilterProgress	Просмотрено классов: %d из %d	Classes scanned: %d of %d
rsPropName	Свойство	Property
rsVarName	Переменная	Variable
rsPseudonym	Псевдоним	Pseudonym
rsPropType	Тип	Type
rsDefValue	Текст по умолчанию	Default Text
rsPackValue	Текст в пакете	Text in Pack
rsRSIndex	Номер ресурса	Resource Number
rsXMLIndex	Номер в пакете	Pack Number
rsUnitName	Модуль	Unit
sPropPackFolder	Папка языковых пакетов...	Language Pack Folder...
sPropCurrentPack	Текущий пакет	Current Pack
sPropFileName	Файл пакета	Pack File
sPropPseudonymes	Псевдонимы	Pseudonyms
sPropAbout	О компонентах...	About the Components...
sRenameKeptPseudonym	Тексты компонента остались в языковых пакетах под именем %s; это имя записано как псевдоним компонента.	The component's texts stay in the language packs under the name %s, which is now the component's pseudonym.
msdComponentNameChanged	Имя компонента изменилось. Выберите, под каким именем хранить его тексты в языковом пакете.	The component's name has changed. Choose the name under which the language pack keeps its texts.
rsIWHeader1	Добро пожаловать	Welcome
rsIWSubHeader1	Настройка компонентов Glotrix	Setting up the Glotrix components
rsIWHeader2	Страница палитры	Palette Page
rsIWSubHeader2	Выберите страницу палитры для компонентов	Choose the palette page of the components
rsIWHeader3	Панель инструментов	Tool Bar
rsIWSubHeader3	Выберите панель инструментов для выбора языка	Choose the tool bar of the language box
rsIWHeader4	Готово	Finished
rsIWSubHeader4	Компоненты Glotrix установлены	The Glotrix components are installed
sTLXAppHint	Приложение: папка языковых пакетов, текущий язык и меню языков	Application: the language pack folder, the current language and the languages menu
sTLXFormHint	Локализованная форма: тексты формы из текущего языкового пакета	Localised form: the form's texts from the current language pack
sTLXResourceHint	Ресурсные строки программы из текущего языкового пакета	The program's resource strings from the current language pack
sTLXWebAppHint	Локализованная веб-форма: тексты формы, которую показывает веб-интерфейс	Localised web form: the texts of a form that a web front end shows
sBuildFailed	Проект не собран, ничего не изменено. Сборка сообщила:	The project was not built and nothing was changed. The build said:
sResLoadError	Не удалось прочитать ресурсные строки собранной программы %s	Could not read the resource strings of the built program %s
TABLE
