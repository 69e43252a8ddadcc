#include "foundation/database/QoTransaction.h"

#include "foundation/database/Qodbs.h"

#include <exception>

CQoTransaction::CQoTransaction(CQodbs* db, Kind kind, Errors errors)
    : m_db(db)
    , m_kind(kind)
    , m_exceptions(std::uncaught_exceptions())
    , m_show(errors == ShowErrors)
{
    if (m_db == nullptr)
        return;
    m_flag = m_db->GetShowErrors();
    switch (kind) {
    case Ordinary:
        m_open = m_db->BeginTrans(false);
        break;
    case Logged:
        m_open = m_db->BeginLoggedTrans();
        break;
    case SingleUser:
        m_open = m_db->BeginTrans(true);
        break;
    case Atomic:
        m_open = m_db->BeginAtomic();
        break;
    case WholeFile:
        m_open = m_db->BeginFileTrans();
        break;
    }
    m_level = m_db->GetTransactionDepth();
    if (!m_open) {
        restoreFlag();
        if (m_show)
            m_db->ShowLastError();
    }
}

CQoTransaction::~CQoTransaction()
{
    if (!m_open)
        return;
    // An exception on its way out is reported by whoever catches it; the rollback it causes
    // shows nothing of its own.
    const bool unwinding = std::uncaught_exceptions() > m_exceptions;
    try {
        Rollback(m_show && !unwinding);
    } catch (...) {
    }
}

void CQoTransaction::restoreFlag()
{
    m_db->SetShowErrors(m_flag);
}

void CQoTransaction::unwindInnerLevels()
{
    // A level begun inside this one and never ended would otherwise take this one's end for
    // its own, and the work after it would nest inside this one unseen.
    while (m_level > 0 && m_db->GetTransactionDepth() > m_level)
        m_db->RollbackTrans(false);
}

bool CQoTransaction::levelGone() const
{
    // Below its level the transaction has ended without this scope (the connection was
    // closed); an SQLite whole-file transaction keeps no level.
    return m_level > 0 && m_db->GetTransactionDepth() < m_level;
}

bool CQoTransaction::Commit()
{
    if (!m_open)
        return false;
    m_open = false;
    bool ok = false;
    if (!levelGone()) {
        unwindInnerLevels();
        switch (m_kind) {
        case WholeFile:
            ok = m_db->CommitFileTrans();
            break;
        case Atomic:
            ok = m_db->EndAtomic(true);
            break;
        default:
            ok = m_db->CommitTrans();
            break;
        }
    }
    restoreFlag();
    // A failed commit undid the work: for the caller that asked, it is a rollback shown.
    if (!ok && m_show)
        m_db->ShowLastError();
    return ok;
}

int CQoTransaction::RunUnderLock(const QString& key, const QString& sql, const QVariantList& values, QStringList& row)
{
    if (!m_open)
        return -1;
    const bool outermost = m_level == 1 && (m_kind == Ordinary || m_kind == Logged || m_kind == SingleUser)
        && m_db->GetTransactionDepth() == 1;
    const int done = m_db->RunUnderLock(key, sql, values, row, outermost);
    if (outermost && (done == 1 || levelGone())) {
        m_open = false;
        restoreFlag();
        if (done != 1 && m_show)
            m_db->ShowLastError();
    }
    return done;
}

bool CQoTransaction::Rollback()
{
    return Rollback(m_show);
}

bool CQoTransaction::Rollback(bool show)
{
    if (!m_open)
        return false;
    m_open = false;
    bool ok = false;
    if (!levelGone()) {
        unwindInnerLevels();
        switch (m_kind) {
        case WholeFile:
            ok = m_db->RollbackFileTrans(show);
            break;
        case Atomic:
            ok = m_db->EndAtomic(false);
            break;
        default:
            ok = m_db->RollbackTrans(show);
            break;
        }
    }
    restoreFlag();
    return ok;
}

// ----------------------------------------------------------------------------- show errors

CQoShowErrors::CQoShowErrors(CQodbs* db, bool show)
    : m_db(db)
    , m_quiet(!show)
{
    if (m_db == nullptr)
        return;
    m_old = m_db->m_showErrors;
    m_db->m_showErrors = show;
    if (m_quiet)
        ++m_db->m_quiet;
}

CQoShowErrors::~CQoShowErrors()
{
    if (m_db == nullptr)
        return;
    m_db->m_showErrors = m_old;
    if (m_quiet)
        --m_db->m_quiet;
}

// ----------------------------------------------------------------------------- single user

CQoSingleUser::CQoSingleUser(CQodbs* db)
    : m_db(db)
{
    if (m_db == nullptr)
        return;
    if (m_db->IsSingleUser()) {
        m_held = true;
        return;
    }
    m_held = m_taken = m_db->SetSingleUser(true);
}

CQoSingleUser::~CQoSingleUser()
{
    if (!m_taken || !m_db->IsSingleUser())
        return;
    // Giving the file back is no news: the error of the scope stays the last one.
    const CQodbs::KeptError kept = m_db->keepError();
    m_db->SetSingleUser(false);
    m_db->restoreError(kept);
}
