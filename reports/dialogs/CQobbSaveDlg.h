#pragma once

#include "controls/lists/QoVrlDlg.h"
#include "reports/storage/BbTables.h"

#include <QString>

#include <array>

class CQoEdit;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;

// "文件保存": the number, name, secondary host and period kinds of a report's master table, or
// the number and name of a sub-table. A new table (nonzero mode) only has its input checked;
// the caller saves it. A change (mode 0) of an existing entry is carried into the report
// tables here, with its log line, in one transaction.
class CQobbSaveDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 732;
    static constexpr int kPeriodKinds = 7;

    // reportNo -1 for a report never saved; subNo empty for the master table ("/" is read as
    // "\"). db: the data file (the application's when none).
    CQobbSaveDlg(int mode, int reportNo, const QString& subNo, QWidget* parent = nullptr, CQodbs* db = nullptr);

    // Only the master part: a new report, or a change of a master table.
    bool MasterOnly() const { return m_reportNo < 0 || (m_subNo.isEmpty() && m_mode == 0); }
    // The set-up found nothing to work on (a closed period, a fixed period, a missing entry)
    // and the dialog closes without OK.
    bool Refused() const { return m_refused; }

    // ---- Results after OK ----
    int MasterNo() const { return m_master.GetReportNo(); }
    QString MasterName() const;
    // "1" or "0" for each of the seven period kinds.
    QString PeriodKinds() const;
    // The chosen secondary host table, upper case; "" for none.
    QString Host() const { return m_host; }
    // The sub-table number: prefix and last part.
    QString SubNo() const { return m_sub.GetSubNo(); }
    QString SubName() const;
    // The sub-table's 报出表号 as its record holds it (a new sub-table's is empty).
    QString SubReportNo() const { return m_sub.GetStr(CBbInfo7::ColReportNo); }

    // ---- Controls ----
    CQoEdit* MasterNoEdit() const { return m_masterNoEdit; }
    CQoEdit* MasterNameEdit() const { return m_masterNameEdit; }
    QComboBox* HostCombo() const { return m_hostCombo; }
    QCheckBox* PeriodCheck(int index) const { return m_checks.at(index); }
    QLineEdit* PrefixEdit() const { return m_prefixEdit; }
    CQoEdit* PartEdit() const { return m_partEdit; }
    CQoEdit* SubNameEdit() const { return m_subNameEdit; }

    // 月报, 季报 and 半年报 need 年报; 日报, 旬报 and 半月报 need 月报 too: the others are cleared
    // and disabled, and come back as they were chosen when what they need is ticked again.
    void UpdatePeriodChecks();
    int CheckAndAccept() override;
    // The two layouts differ in height: each keeps a size of its own, so the master part alone
    // does not take over the room of the sub-table part.
    int GetRectValueName(QString* out) override;

protected:
    void OnInitDialog() override;

private:
    bool initialise();
    void fillHostCombo();
    void refuse(const QString& message);
    // Shows the message and puts the focus on the field.
    int fail(const QString& message, QWidget* field);
    int acceptMaster();
    // Stores the change of the entry; a refusal is shown. Whether it was stored.
    bool saveChange(CQobbDir& entry, const CQobbDir& old, const QString* kinds = nullptr,
                    const QString* host = nullptr);
    int acceptSubTable();

    int m_mode;
    int m_reportNo;
    QString m_subNo;
    CQobbDir m_master;
    CQobbDir m_sub;
    QString m_host;
    QString m_previousHost;
    bool m_refused = false;

    CQoEdit* m_masterNoEdit;
    CQoEdit* m_masterNameEdit;
    QComboBox* m_hostCombo;
    std::array<QCheckBox*, kPeriodKinds> m_checks{};
    // The period kinds as the operator chose them, kept while a kind they need is off.
    std::array<bool, kPeriodKinds> m_chosen{};
    QGroupBox* m_masterGroup;
    QGroupBox* m_subGroup;
    QLineEdit* m_prefixEdit;
    CQoEdit* m_partEdit;
    CQoEdit* m_subNameEdit;
};
