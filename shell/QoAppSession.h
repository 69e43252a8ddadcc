/*
 * Answers the session interface with the running application object, so code that knows only the
 * base class can reach modules, tables, data files and login details without depending on the
 * application class. The object holds nothing but a pointer to the application. The year-end and
 * merge calls do not share one result convention, so test each result by its own rule.
 */
#pragma once

#include "shell/AppSession.h"

class CQoApp;

// The application object's session: every answer comes from the application object.
class CQoAppSession : public CQoSession {
public:
    // The pointer is kept as given, without a null check, and the class declares no destructor to
    // free it, so the application must outlive the session.
    explicit CQoAppSession(CQoApp* app) : m_app(app) {}

    CQodbs* GetDb() override;
    int GetDbKind() override;
    CSysTab& SysTab() override;
    QList<CQoDataType*> DataTypes() const override;
    void AddDataType(std::unique_ptr<CQoDataType> type) override;
    int GetTables(QList<CQoTable>& out, const QList<int>& modules) override;
    int CheckTables(CQodbs* db) override;
    void InitRecordCaches() override;
    int CallModuleFunction(CCaculate* calc, const QString& name, const QString& args, QString& value,
                           int& type) override;
    int RefreshModuleTree(CQoDataType* type) override;
    int CallModulesTableStep(int step, const QString& text, const QVariant& value, const QString& text2, QString& out,
                             const QString& moduleIds) override;
    int InitNewDataFile(CQodbs* db, int mode) override;
    int CheckDataFileVersion(CQodbs* db, int* version, int* build) override;
    int WriteDataFileVersion(CQodbs* db) override;
    int ConfirmWithModules(CQodbs* db, int year, int month, CQoQuestion& question, QString* refusal,
                           QoModuleQuestions modules = QoModuleQuestions::Asked,
                           int goOnConsent = kQoModulesGoOnConsent) override;
    int PrepareNewYear(CQodbs* db, int startYear, int year, const QString& closedPeriod) override;
    int DeleteRangeInTables(CQodbs* db, int mode, int firstYear, int lastYear) override;
    int CopyYearlessTables(CQodbs* target, CQodbs* source, int year) override;
    // CQoApp::ClearPeriodData treats yearAfterLast as exclusive: 2020 and 2023 clear the tables
    // for 2020 to 2022. A negative value is passed on as -1.
    int ClearPeriodData(CQodbs* db, int firstYear, int yearAfterLast) override;
    // In CQoApp::SplitYearData, beforeOldCommit runs once the new file is committed; returning
    // false rolls back the old file only.
    int SplitYearData(CQodbs* oldDb, CQodbs* newDb, int lastKeptYear, int firstNewYear,
                      const std::function<bool()>& beforeOldCommit) override;
    // CQoApp::MergeDataFiles returns how many modules took data, so 0 is no failure; -1 is.
    int MergeDataFiles(CQodbs* target, CQodbs* source) override;
    int HasMonthEndClosing() const override;
    int IsGroupMode(QString* term) override;
    int HasSharedSubjects() const override;
    int ProductKind() const override;
    int GetVersionNumber() const override;
    QString GetVersionName() const override;
    int GetBuildNumber() const override;
    int IsYearlyDataFile() const override;
    QString GetIdentityPrefix() const override;
    QString GetDataFileExt() const override;
    QString GetDataFileDesc() const override;
    QString GetDbKindLetter() override;
    QStringList RelatedKinds() const override;
    QString GetEmptyText() const override;
    int LoggedInKind() const override;
    QString LoggedInDataFile() const override;
    QString LoggedInServer() const override;
    QString PrinterName() const override;
    void SetPrinterName(const QString& name) override;
    bool LaunchUpdater(int reason) override;

private:
    CQoApp* m_app;
};
