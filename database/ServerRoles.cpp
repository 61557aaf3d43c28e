/*
 * Gives each program user a PostgreSQL role of his own and has the server limit that role to the
 * rows of his company. The work is done by SQL held in string constants, which install runs in one
 * transaction; the other functions call, inspect or renew what it leaves behind. The session's
 * role name links the parts: it is built from the tag in ServerRoleTag and the user's id, and
 * ServerRoleCompanies turns it into a company for the policies. After install, syncUserRole has to
 * run for a user before his role exists.
 */
#include "database/ServerRoles.h"

#include "database/Database.h"
#include "database/SecretCodes.h"

#include <QByteArray>
#include <QRegularExpression>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>

namespace kovira::ServerRoles {

namespace {

// The functions the roles, the policies and the user administration rely on. Every name
// that reaches a statement is quoted by format('%I'); a password only as its verifier.
const char *const functions = R"SQL(
CREATE TABLE IF NOT EXISTS ServerRoleTag (Tag VARCHAR(20) NOT NULL);
INSERT INTO ServerRoleTag (Tag) SELECT 'kv' || substr(md5(random()::text || clock_timestamp()::text), 1, 10)
  WHERE NOT EXISTS (SELECT 1 FROM ServerRoleTag);
CREATE TABLE IF NOT EXISTS ServerRoleCompanies (ServerRole_Name TEXT COLLATE "C" PRIMARY KEY, ServerRole_Company BIGINT NOT NULL);
CREATE OR REPLACE FUNCTION kovira_role_prefix() RETURNS text LANGUAGE sql STABLE SECURITY DEFINER
  SET search_path = public AS $$ SELECT min(Tag) || '_' FROM ServerRoleTag $$;
CREATE OR REPLACE FUNCTION kovira_user_role(bigint) RETURNS text LANGUAGE sql STABLE
  SET search_path = public AS $$ SELECT kovira_role_prefix() || 'u' || $1 $$;
-- PL/pgSQL keeps its plans for the session: every statement of a user's role calls these
-- once per table it reads (the policies), so they must cost little. Tables are named with
-- their schema, which is all a SECURITY DEFINER function needs here (no SET clause, whose
-- cost comes with every call).
CREATE OR REPLACE FUNCTION kovira_session_user_id() RETURNS bigint LANGUAGE plpgsql STABLE SECURITY DEFINER AS $$
DECLARE
  p text;
  rest text;
BEGIN
  SELECT min(t.Tag) || '_u' INTO p FROM public.ServerRoleTag t;
  IF p IS NULL OR left(session_user::text, length(p)) <> p THEN
    RETURN NULL;
  END IF;
  rest := substr(session_user::text, length(p) + 1);
  IF rest !~ '^[0-9]{1,18}$' THEN
    RETURN NULL;
  END IF;
  RETURN rest::bigint;
END $$;
CREATE OR REPLACE FUNCTION kovira_session_company() RETURNS bigint LANGUAGE plpgsql STABLE SECURITY DEFINER AS $$
DECLARE
  c bigint;
BEGIN
  SELECT u.Security_User_Company_ID INTO c FROM public.Security_Users u WHERE u.Security_User_id = public.kovira_session_user_id();
  RETURN c;
END $$;
-- The session user's true grants, spelled as the program's rights check spells them.
CREATE OR REPLACE FUNCTION kovira_session_grants() RETURNS SETOF text LANGUAGE sql STABLE SECURITY DEFINER AS $$
  SELECT CASE WHEN r.Security_Right_Type = 1 THEN '1|' || pg_catalog.lower(r.Security_Right_component)
              ELSE '2|' || pg_catalog.lower(coalesce(p.Security_Right_component, '')) || '|' || pg_catalog.lower(r.Security_Right_component) END
  FROM public.Security_usersRights ur JOIN public.Security_Rights r ON r.Security_Right_id = ur.Security_UserRight_Right_id
  LEFT JOIN public.Security_Rights p ON p.Security_Right_id = r.Security_Right_Parent_id
  WHERE ur.Security_UserRight_User_id = public.kovira_session_user_id() AND ur.Security_UserRight_value = 1 $$;
-- Whether the session user is an administrator (the users-list item) of the company.
CREATE OR REPLACE FUNCTION kovira_session_administers(p_company bigint) RETURNS boolean LANGUAGE sql STABLE SECURITY DEFINER AS $$
  SELECT coalesce(p_company = public.kovira_session_company(), false)
         AND EXISTS (SELECT 1 FROM public.kovira_session_grants() g WHERE g = '1|usersshow_btn') $$;
-- Which grants let a user's role read each secret parameter in clear (the administrator's
-- among them); filled by the set-up from the program's own list.
CREATE TABLE IF NOT EXISTS ServerSecretRights (Secret_Code TEXT COLLATE "C" NOT NULL, Secret_Grant TEXT COLLATE "C" NOT NULL,
  PRIMARY KEY (Secret_Code, Secret_Grant));
CREATE OR REPLACE FUNCTION kovira_may_read_secret(p_code text) RETURNS boolean LANGUAGE sql STABLE SECURITY DEFINER AS $$
  SELECT public.kovira_session_user_id() IS NULL OR EXISTS (SELECT 1 FROM public.ServerSecretRights s
    WHERE s.Secret_Code = pg_catalog.lower(p_code) AND s.Secret_Grant IN (SELECT public.kovira_session_grants())) $$;
-- Whether a user of the caller's company has a password (1) and a secret code (2) stored: a
-- user's role may not read the hashes themselves.
CREATE OR REPLACE FUNCTION kovira_user_credentials(p_user bigint) RETURNS integer LANGUAGE sql STABLE SECURITY DEFINER AS $$
  SELECT (CASE WHEN coalesce(u.Security_User_password, '') = '' THEN 0 ELSE 1 END)
         + (CASE WHEN coalesce(u.Security_User_secretpass, '') = '' THEN 0 ELSE 2 END)
  FROM public.Security_Users u WHERE u.Security_User_id = p_user
    AND (public.kovira_session_user_id() IS NULL OR u.Security_User_Company_ID = public.kovira_session_company()) $$;
-- The company's administrator code is a salted slow hash no user's role reads: a role of
-- the company gets its salt and work factor ("pbkdf2-sha256$<n>$<salt>", '' for a damaged
-- one, NULL for none), derives the typed code's hash itself and has the server compare.
CREATE OR REPLACE FUNCTION kovira_company_admin_salt(p_company bigint) RETURNS text LANGUAGE sql STABLE SECURITY DEFINER
  SET search_path = public AS $$
  SELECT CASE WHEN coalesce(c.company_adminPassHash, '') = '' THEN NULL
              WHEN c.company_adminPassHash ~ '^pbkdf2-sha256\$[0-9]{1,8}\$[A-Za-z0-9+/=]+\$[A-Za-z0-9+/=]+$'
                THEN regexp_replace(c.company_adminPassHash, '\$[^$]*$', '')
              ELSE '' END
  FROM Companies c WHERE c.company_id = p_company
    AND (kovira_session_user_id() IS NULL OR p_company = kovira_session_company()) $$;
CREATE OR REPLACE FUNCTION kovira_company_admin_matches(p_company bigint, p_hash text) RETURNS boolean LANGUAGE sql STABLE
  SECURITY DEFINER SET search_path = public AS $$
  SELECT coalesce(bool_or(coalesce(c.company_adminPassHash, '') <> '' AND p_hash IS NOT NULL
           AND sha256(convert_to(c.company_adminPassHash, 'UTF8')) = sha256(convert_to(p_hash, 'UTF8'))), false)
  FROM Companies c WHERE c.company_id = p_company
    AND (kovira_session_user_id() IS NULL OR p_company = kovira_session_company()) $$;
-- A new code (its hash; NULL removes it) is stored by an administrator of the company, by a
-- user of it who gives the code in force (its hash, as above), or by an administrator for
-- a company he has just added (one without users yet); the clear column is emptied.
CREATE OR REPLACE FUNCTION kovira_set_company_admin_code(p_company bigint, p_hash text, p_in_force text) RETURNS void
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = public AS $$
BEGIN
  IF p_hash IS NOT NULL AND p_hash !~ '^pbkdf2-sha256\$[0-9]{1,8}\$[A-Za-z0-9+/=]{4,64}\$[A-Za-z0-9+/=]{44}$' THEN
    RAISE EXCEPTION 'kovira_set_company_admin_code: not a hash' USING ERRCODE = '22023';
  END IF;
  IF kovira_session_user_id() IS NOT NULL AND NOT (
      kovira_session_administers(p_company)
      OR (p_company = kovira_session_company() AND kovira_company_admin_matches(p_company, p_in_force))
      OR (kovira_session_administers(kovira_session_company())
          AND NOT EXISTS (SELECT 1 FROM Security_Users u WHERE u.Security_User_Company_ID = p_company))) THEN
    RAISE EXCEPTION 'kovira_set_company_admin_code: not allowed' USING ERRCODE = '42501';
  END IF;
  UPDATE Companies SET company_adminPassHash = p_hash, company_adminPass = NULL WHERE company_id = p_company;
END $$;
-- Users, grants and the catalogue are changed on a user's role by an administrator only, and
-- only for his own company; the rest of the program writes none of them. Refused
-- grant rows (value 0) may be added for a user of one's company, and the rows of items no
-- longer in the catalogue dropped, as the grants' completion does.
CREATE OR REPLACE FUNCTION kovira_guard_users() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER SET search_path = public AS $$
BEGIN
  IF kovira_session_user_id() IS NOT NULL AND NOT (
      (TG_OP = 'INSERT' OR kovira_session_administers(OLD.Security_User_Company_ID))
      AND (TG_OP = 'DELETE' OR kovira_session_administers(NEW.Security_User_Company_ID))) THEN
    RAISE EXCEPTION 'kovira: only an administrator of the company changes its users' USING ERRCODE = '42501';
  END IF;
  RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
END $$;
CREATE OR REPLACE FUNCTION kovira_guard_grants() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER SET search_path = public AS $$
DECLARE
  own bigint;
BEGIN
  IF kovira_session_user_id() IS NULL THEN
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
  END IF;
  own := kovira_session_company();
  IF TG_OP <> 'INSERT' AND NOT (
      (SELECT u.Security_User_Company_ID FROM Security_Users u WHERE u.Security_User_id = OLD.Security_UserRight_User_id) = own
      AND (kovira_session_administers(own) OR (TG_OP = 'DELETE'
           AND NOT EXISTS (SELECT 1 FROM Security_Rights r WHERE r.Security_Right_id = OLD.Security_UserRight_Right_id)))) THEN
    RAISE EXCEPTION 'kovira: only an administrator of the company changes its grants' USING ERRCODE = '42501';
  END IF;
  IF TG_OP <> 'DELETE' AND NOT (
      (SELECT u.Security_User_Company_ID FROM Security_Users u WHERE u.Security_User_id = NEW.Security_UserRight_User_id) = own
      AND (kovira_session_administers(own) OR (TG_OP = 'INSERT' AND NEW.Security_UserRight_value = 0))) THEN
    RAISE EXCEPTION 'kovira: only an administrator of the company changes its grants' USING ERRCODE = '42501';
  END IF;
  RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
END $$;
-- The catalogue is shared: a user's role may only retitle its items (the administrators'
-- translation of the titles); the privileges allow no other change.
CREATE OR REPLACE FUNCTION kovira_guard_catalogue() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER SET search_path = public AS $$
BEGIN
  IF kovira_session_user_id() IS NOT NULL AND NOT EXISTS (SELECT 1 FROM kovira_session_grants() g WHERE g = '1|usersshow_btn') THEN
    RAISE EXCEPTION 'kovira: only an administrator changes the rights catalogue' USING ERRCODE = '42501';
  END IF;
  RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
END $$;
DROP TRIGGER IF EXISTS kovira_guard ON Security_Users;
CREATE TRIGGER kovira_guard BEFORE INSERT OR UPDATE OR DELETE ON Security_Users FOR EACH ROW EXECUTE FUNCTION kovira_guard_users();
DROP TRIGGER IF EXISTS kovira_guard ON Security_usersRights;
CREATE TRIGGER kovira_guard BEFORE INSERT OR UPDATE OR DELETE ON Security_usersRights FOR EACH ROW EXECUTE FUNCTION kovira_guard_grants();
DROP TRIGGER IF EXISTS kovira_guard ON Security_Rights;
CREATE TRIGGER kovira_guard BEFORE INSERT OR UPDATE OR DELETE ON Security_Rights FOR EACH ROW EXECUTE FUNCTION kovira_guard_catalogue();
CREATE OR REPLACE FUNCTION kovira_sync_user_role(p_user bigint, p_verifier text) RETURNS void LANGUAGE plpgsql
  SECURITY DEFINER SET search_path = public AS $$
DECLARE
  r text := kovira_user_role(p_user);
  grp text := kovira_role_prefix() || 'users';
  caller bigint := kovira_session_user_id();
  company bigint;
  active integer;
BEGIN
  SELECT Security_User_Company_ID, Security_User_active INTO company, active FROM Security_Users WHERE Security_User_id = p_user;
  -- (A user whose row is gone only has his role dropped.)
  IF caller IS NOT NULL AND company IS NOT NULL AND NOT kovira_session_administers(company) THEN
    RAISE EXCEPTION 'kovira_sync_user_role: not allowed' USING ERRCODE = '42501';
  END IF;
  IF p_verifier IS NOT NULL AND p_verifier !~ '^SCRAM-SHA-256\$[0-9]{4,7}:[A-Za-z0-9+/=]{4,64}\$[A-Za-z0-9+/=]{44}:[A-Za-z0-9+/=]{44}$' THEN
    RAISE EXCEPTION 'kovira_sync_user_role: not a verifier' USING ERRCODE = '22023';
  END IF;
  IF company IS NULL THEN
    DELETE FROM ServerRoleCompanies WHERE ServerRole_Name = r;
    IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r) THEN
      EXECUTE format('DROP ROLE %I', r);
    END IF;
    RETURN;
  END IF;
  INSERT INTO ServerRoleCompanies (ServerRole_Name, ServerRole_Company) VALUES (r, company)
    ON CONFLICT (ServerRole_Name) DO UPDATE SET ServerRole_Company = EXCLUDED.ServerRole_Company;
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r) THEN
    EXECUTE format('CREATE ROLE %I NOLOGIN IN ROLE %I', r, grp);
  END IF;
  IF p_verifier IS NOT NULL THEN
    EXECUTE format('ALTER ROLE %I PASSWORD %L', r, p_verifier);
  END IF;
  EXECUTE format('ALTER ROLE %I %s', r, CASE WHEN active <> 0 THEN 'LOGIN' ELSE 'NOLOGIN' END);
END $$;
-- The tables without a company column whose rows belong to a row of another table, and
-- through which column: a table named after its parent ("VouchersVats" of "Vouchers") with
-- a column naming one of the parent's keys (its primary key, a unique column or its static
-- id: "VoucherVat_Voucher_id", "VoucherAdd_VoucherStatic_id"), else a declared reference;
-- a scratch table (one with a session column) belongs to its user. Each table takes the
-- parent nearest to a table with the company policy, so a chain ("CustomersPrescriptionsAdds"
-- of "CustomersPrescriptions" of "Customers") never loops.
CREATE OR REPLACE FUNCTION kovira_child_tables() RETURNS TABLE (tab text, col text, parent text, pcol text, level integer)
  LANGUAGE sql STABLE SET search_path = public AS $$
WITH RECURSIVE
tabs AS (
  SELECT c.oid, c.relname::text AS relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace AND n.nspname = 'public'
  WHERE c.relkind = 'r'),
cols AS (
  SELECT a.attrelid AS rel, a.attnum, a.attname::text AS col, replace(lower(a.attname), '_', '') AS flat,
         replace(substr(lower(a.attname), strpos(a.attname, '_') + 1), '_', '') AS tail
  FROM pg_attribute a JOIN tabs t ON t.oid = a.attrelid WHERE a.attnum > 0 AND NOT a.attisdropped
    AND a.atttypid IN ('int2'::regtype, 'int4'::regtype, 'int8'::regtype, 'numeric'::regtype)),
keys AS (
  SELECT DISTINCT i.indrelid AS rel, i.indkey[0] AS attnum FROM pg_index i
  JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = i.indkey[0]
  WHERE i.indkey[0] > 0 AND ((i.indisunique AND i.indnatts = 1) OR lower(a.attname) LIKE '%static%id')),
roots AS (
  SELECT t.oid FROM tabs t WHERE EXISTS (SELECT 1 FROM pg_policy p WHERE p.polrelid = t.oid AND p.polname = 'kovira_company')),
kids AS (
  SELECT t.oid, lower(t.relname) AS relname FROM tabs t WHERE t.oid NOT IN (SELECT oid FROM roots)
    AND NOT EXISTS (SELECT 1 FROM pg_attribute a WHERE a.attrelid = t.oid AND a.attnum > 0 AND NOT a.attisdropped
                    AND lower(a.attname) LIKE '%company\_id')),
scratch AS (
  SELECT k.oid FROM kids k WHERE EXISTS (SELECT 1 FROM pg_attribute a WHERE a.attrelid = k.oid AND a.attnum > 0 AND NOT a.attisdropped
                                         AND lower(a.attname) LIKE '%\_session')),
edges AS (
  SELECT k.oid AS child, cc.col, cc.attnum, p.oid AS parent, pc.col AS pcol, 0 AS rank
  FROM kids k JOIN tabs p ON p.oid <> k.oid AND length(p.relname) >= 4 AND k.relname LIKE lower(p.relname) || '%'
  JOIN keys ky ON ky.rel = p.oid JOIN cols pc ON pc.rel = p.oid AND pc.attnum = ky.attnum AND length(pc.flat) > 4
  JOIN cols cc ON cc.rel = k.oid AND (cc.tail = pc.flat OR cc.flat = pc.flat)
  WHERE k.oid NOT IN (SELECT oid FROM scratch)
    AND NOT EXISTS (SELECT 1 FROM pg_index own WHERE own.indrelid = k.oid AND own.indisprimary AND own.indkey[0] = cc.attnum)
  UNION
  SELECT k.oid, cc.col, cc.attnum, con.confrelid, pc.col, 1
  FROM kids k JOIN pg_constraint con ON con.conrelid = k.oid AND con.contype = 'f' AND array_length(con.conkey, 1) = 1
  JOIN cols cc ON cc.rel = k.oid AND cc.attnum = con.conkey[1]
  JOIN cols pc ON pc.rel = con.confrelid AND pc.attnum = con.confkey[1]
  WHERE con.confrelid <> k.oid AND k.oid NOT IN (SELECT oid FROM scratch)
  UNION
  SELECT k.oid, cc.col, cc.attnum, 'public.security_users'::regclass, 'security_user_id', 0
  FROM scratch k JOIN cols cc ON cc.rel = k.oid AND lower(cc.col) LIKE '%\_user\_id'),
-- A table with no other parent whose every row names its user (a NOT NULL user column: a
-- user's log lines, form sizes, counts, POS buttons) is that user's row, so his company's.
-- A news script runs once per database, whoever ran it: its rows stay shared.
owned AS (
  SELECT * FROM edges
  UNION
  SELECT k.oid, cc.col, cc.attnum, 'public.security_users'::regclass, 'security_user_id', 2
  FROM kids k JOIN cols cc ON cc.rel = k.oid AND lower(cc.col) LIKE '%\_user\_id'
  JOIN pg_attribute a ON a.attrelid = k.oid AND a.attnum = cc.attnum AND a.attnotnull
  WHERE k.oid NOT IN (SELECT child FROM edges) AND k.relname <> 'executednews'),
lvl(rel, level) AS (
  SELECT oid, 0 FROM roots
  UNION
  SELECT e.child, l.level + 1 FROM owned e JOIN lvl l ON l.rel = e.parent WHERE l.level < 8),
best AS (
  SELECT e.child, min(l.level) + 1 AS level FROM owned e JOIN lvl l ON l.rel = e.parent GROUP BY e.child)
SELECT DISTINCT ON (e.child) tc.relname, e.col, tp.relname, e.pcol, b.level
FROM owned e JOIN best b ON b.child = e.child JOIN lvl l ON l.rel = e.parent AND l.level = b.level - 1
JOIN tabs tc ON tc.oid = e.child JOIN tabs tp ON tp.oid = e.parent
ORDER BY e.child, e.rank, length(tp.relname) DESC, e.attnum $$;
REVOKE ALL ON FUNCTION kovira_child_tables() FROM PUBLIC;
CREATE OR REPLACE VIEW LoginCompanies AS
  SELECT company_id, company_name, company_SMS_name, company_Up2ChangeDateActive, company_Up2ChangeDate FROM Companies;
CREATE OR REPLACE VIEW LoginUsers AS
  SELECT Security_User_Company_ID AS company_id, Security_User_username AS username, kovira_user_role(Security_User_id) AS role_name
  FROM Security_Users;
CREATE OR REPLACE VIEW LoginParameters AS
  SELECT parameter_code, parameter_Value1, parameter_Value2 FROM Parameters
  WHERE parameter_type = 'system' AND parameter_company_id = 1 AND lower(parameter_code) IN ('online', 'update_build');
)SQL";

// Roles and privileges; run after every upgrade, so later tables are covered.
const char *const grants = R"SQL(
DO $$
DECLARE
  grp text := kovira_role_prefix() || 'users';
  t record;
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'kovira_login') THEN
    CREATE ROLE kovira_login LOGIN;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = grp) THEN
    EXECUTE format('CREATE ROLE %I NOLOGIN', grp);
  END IF;
  EXECUTE format('REVOKE CONNECT ON DATABASE %I FROM PUBLIC', current_database());
  EXECUTE format('GRANT CONNECT ON DATABASE %I TO %I, kovira_login', current_database(), grp);
  EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %I', grp);
  EXECUTE format('GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO %I', grp);
  EXECUTE format('REVOKE INSERT, UPDATE, DELETE ON ServerRoleTag, ServerRoleCompanies, ServerSecretRights, SchemaVersion FROM %I', grp);
  -- Every column of the users but the hashes; the catalogue's titles only.
  EXECUTE format('REVOKE SELECT ON Security_Users FROM %I', grp);
  EXECUTE format('GRANT SELECT (%s) ON Security_Users TO %I',
                 (SELECT string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum) FROM pg_attribute a
                  WHERE a.attrelid = 'public.security_users'::regclass AND a.attnum > 0 AND NOT a.attisdropped
                    AND lower(a.attname) NOT IN ('security_user_password', 'security_user_secretpass')), grp);
  -- The companies' rows but their administrator codes (kovira_set_company_admin_code).
  EXECUTE format('REVOKE SELECT, INSERT, UPDATE ON Companies FROM %I', grp);
  EXECUTE format('GRANT SELECT (%1$s), INSERT (%1$s), UPDATE (%1$s) ON Companies TO %2$I',
                 (SELECT string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum) FROM pg_attribute a
                  WHERE a.attrelid = 'public.companies'::regclass AND a.attnum > 0 AND NOT a.attisdropped
                    AND lower(a.attname) NOT IN ('company_adminpass', 'company_adminpasshash')), grp);
  EXECUTE format('REVOKE INSERT, UPDATE, DELETE ON Security_Rights FROM %I', grp);
  EXECUTE format('GRANT UPDATE (Security_Right_title) ON Security_Rights TO %I', grp);
  REVOKE ALL ON ALL TABLES IN SCHEMA public FROM kovira_login;
  GRANT SELECT ON LoginCompanies, LoginUsers, LoginParameters, SchemaVersion, Updates TO kovira_login;
  REVOKE ALL ON FUNCTION kovira_sync_user_role(bigint, text) FROM PUBLIC;
  EXECUTE format('GRANT EXECUTE ON FUNCTION kovira_sync_user_role(bigint, text) TO %I', grp);
  REVOKE ALL ON FUNCTION kovira_user_credentials(bigint) FROM PUBLIC;
  EXECUTE format('GRANT EXECUTE ON FUNCTION kovira_user_credentials(bigint) TO %I', grp);
  FOR t IN SELECT unnest(ARRAY['kovira_company_admin_salt(bigint)', 'kovira_company_admin_matches(bigint,text)',
                               'kovira_set_company_admin_code(bigint,text,text)']) AS fn LOOP
    EXECUTE format('REVOKE ALL ON FUNCTION %s FROM PUBLIC', t.fn);
    EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO %I', t.fn, grp);
  END LOOP;
  FOR t IN SELECT p.oid::regprocedure AS fn FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace AND n.nspname = 'public'
           WHERE p.proname LIKE 'kovira\_trgm\_%' OR p.proname LIKE 'kovira\_fold\_%' LOOP
    EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO %I', t.fn, grp);
  END LOOP;
END $$;
)SQL";

// The company policy on every table with a company column (its first, when it has more;
// not the company's own key). TO PUBLIC: the owner of the tables is not limited by them.
// The role's company is one read of ServerRoleCompanies (kept by kovira_sync_user_role,
// read-only to the users), with no function call: a user's statement reads it once per
// table it names. The table is small, so the server reads it whole rather than by its
// key; the session's role name is taken once for that read ("(SELECT session_user::text)"),
// not once per row, which made a posting's dozen reads cost a quarter of a millisecond.
const char *const policies = R"SQL(
DO $$
DECLARE
  t record;
BEGIN
  FOR t IN
    SELECT c.relname AS tab, a.attname AS col
    FROM pg_class c
    JOIN pg_namespace n ON n.oid = c.relnamespace AND n.nspname = 'public'
    JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped
    WHERE c.relkind = 'r' AND lower(a.attname) LIKE '%company\_id'
      AND NOT EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = c.oid AND i.indisprimary AND i.indnatts = 1 AND i.indkey[0] = a.attnum)
      AND a.attnum = (SELECT min(a2.attnum) FROM pg_attribute a2 WHERE a2.attrelid = c.oid AND a2.attnum > 0
                      AND NOT a2.attisdropped AND lower(a2.attname) LIKE '%company\_id')
  LOOP
    EXECUTE format('ALTER TABLE %I ENABLE ROW LEVEL SECURITY', t.tab);
    EXECUTE format('DROP POLICY IF EXISTS kovira_company ON %I', t.tab);
    EXECUTE format('CREATE POLICY kovira_company ON %I USING (%I = (SELECT r.ServerRole_Company FROM public.ServerRoleCompanies r'
                   ' WHERE r.ServerRole_Name = (SELECT session_user::text))) WITH CHECK (%I = (SELECT r.ServerRole_Company'
                   ' FROM public.ServerRoleCompanies r WHERE r.ServerRole_Name = (SELECT session_user::text)))', t.tab, t.col, t.col);
  END LOOP;
END $$;
-- A user's parameters are his company's through his row.
ALTER TABLE Security_UsersParameters ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS kovira_company ON Security_UsersParameters;
CREATE POLICY kovira_company ON Security_UsersParameters
  USING (EXISTS (SELECT 1 FROM public.Security_Users u WHERE u.Security_User_id = Security_UserParameter_User_id
                 AND u.Security_User_Company_ID = (SELECT r.ServerRole_Company FROM public.ServerRoleCompanies r WHERE r.ServerRole_Name = (SELECT session_user::text))))
  WITH CHECK (EXISTS (SELECT 1 FROM public.Security_Users u WHERE u.Security_User_id = Security_UserParameter_User_id
                 AND u.Security_User_Company_ID = (SELECT r.ServerRole_Company FROM public.ServerRoleCompanies r WHERE r.ServerRole_Name = (SELECT session_user::text))));
-- The companies are read by every role (a document names its company); a user's role
-- changes only its own company's row, and adds or drops one as an administrator.
ALTER TABLE Companies ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS kovira_read ON Companies;
CREATE POLICY kovira_read ON Companies FOR SELECT USING (true);
DROP POLICY IF EXISTS kovira_own ON Companies;
CREATE POLICY kovira_own ON Companies FOR UPDATE USING (company_id = public.kovira_session_company())
  WITH CHECK (company_id = public.kovira_session_company());
DROP POLICY IF EXISTS kovira_add ON Companies;
CREATE POLICY kovira_add ON Companies FOR INSERT WITH CHECK (public.kovira_session_administers(public.kovira_session_company()));
DROP POLICY IF EXISTS kovira_drop ON Companies;
CREATE POLICY kovira_drop ON Companies FOR DELETE USING (public.kovira_session_administers(company_id));
-- A secret parameter's row only to a role whose user may have it in clear.
DROP POLICY IF EXISTS kovira_secret ON Parameters;
CREATE POLICY kovira_secret ON Parameters AS RESTRICTIVE
  USING (pg_catalog.lower(coalesce(parameter_code, '')) NOT IN (SELECT s.Secret_Code FROM public.ServerSecretRights s)
         OR public.kovira_may_read_secret(parameter_code));
DROP POLICY IF EXISTS kovira_secret ON Security_UsersParameters;
CREATE POLICY kovira_secret ON Security_UsersParameters AS RESTRICTIVE
  USING (pg_catalog.lower(coalesce(Security_UserParameter_Code, '')) NOT IN (SELECT s.Secret_Code FROM public.ServerSecretRights s)
         OR public.kovira_may_read_secret(Security_UserParameter_Code));
-- A row of a table without a company column is its parent row's (kovira_child_tables), and
-- so its company's: the parent's own policy applies inside the EXISTS, which reads the
-- parent by an index of its key. Parents come before their children, and a table that
-- lost its parent loses the policy and the row security with it.
DO $$
DECLARE
  t record;
  kept text[];
BEGIN
  SELECT coalesce(array_agg(k.tab), '{}') INTO kept FROM kovira_child_tables() k;
  FOR t IN SELECT c.oid AS rel, c.relname::text AS tab FROM pg_policy p JOIN pg_class c ON c.oid = p.polrelid WHERE p.polname = 'kovira_parent' LOOP
    EXECUTE format('DROP POLICY kovira_parent ON %I', t.tab);
    IF NOT t.tab = ANY (kept) AND NOT EXISTS (SELECT 1 FROM pg_policy p WHERE p.polrelid = t.rel) THEN
      EXECUTE format('ALTER TABLE %I DISABLE ROW LEVEL SECURITY', t.tab);
    END IF;
  END LOOP;
  FOR t IN SELECT * FROM kovira_child_tables() k ORDER BY k.level, k.tab LOOP
    EXECUTE format('ALTER TABLE %I ENABLE ROW LEVEL SECURITY', t.tab);
    EXECUTE format('CREATE POLICY kovira_parent ON %1$I USING (EXISTS (SELECT 1 FROM public.%3$I p WHERE p.%4$I = %1$I.%2$I))'
                   ' WITH CHECK (EXISTS (SELECT 1 FROM public.%3$I p WHERE p.%4$I = %1$I.%2$I))', t.tab, t.col, t.parent, t.pcol);
  END LOOP;
END $$;
)SQL";

// Neither a LIKE nor the folded range ("kfold(column) COLLATE "C" >= …", which inlines to
// translate()) is leakproof, so under a policy PostgreSQL checks the company first and
// them only as filters: a search would read and fold every row of the company instead of
// the index. For each kfold(column) key of an index on a table with the policy, a function
// reads the index as the owner and returns the ids of the matching rows the caller's role
// may read, decided as the policy decides (the owner and a role that bypasses the policies
// get every match):
//   kovira_trgm_<table>_<column>(pattern), of a trigram (GIN) index: kfold(column) LIKE pattern;
//   kovira_fold_<table>_<column>(company, lo, hi), of a B-tree in the "C" order: the rows of
//     the company named (which must be the role's own) with kfold(column) in [lo, hi), so
//     a (company, kfold(column)) index serves both keys.
// The search keeps its own condition and the policy still applies to it.
const char *const indexFunctions = R"SQL(
DO $$
DECLARE
  t record;
  fn text;
  mine text;
BEGIN
  FOR t IN
    SELECT DISTINCT c.relname AS tab, pk.attname AS pkcol, co.attname AS compcol, am.amname AS am,
           substring(pg_get_indexdef(i.indexrelid, k.n, false) FROM '^kfold\(\(?([A-Za-z0-9_]+)\)?(::[a-z ]+)?\)$') AS col
    FROM pg_class c
    JOIN pg_namespace n ON n.oid = c.relnamespace AND n.nspname = 'public'
    JOIN pg_policy p ON p.polrelid = c.oid AND p.polname = 'kovira_company'
    JOIN pg_index i ON i.indrelid = c.oid
    JOIN pg_class ic ON ic.oid = i.indexrelid
    JOIN pg_am am ON am.oid = ic.relam AND am.amname IN ('gin', 'btree')
    JOIN pg_index x ON x.indrelid = c.oid AND x.indisprimary AND x.indnatts = 1
    JOIN pg_attribute pk ON pk.attrelid = c.oid AND pk.attnum = x.indkey[0]
    JOIN pg_attribute co ON co.attrelid = c.oid AND co.attnum = (SELECT min(a2.attnum) FROM pg_attribute a2 WHERE a2.attrelid = c.oid
                           AND a2.attnum > 0 AND NOT a2.attisdropped AND lower(a2.attname) LIKE '%company\_id')
    CROSS JOIN LATERAL generate_series(1, i.indnatts) AS k(n)
    WHERE c.relkind = 'r' AND (am.amname = 'gin' OR i.indcollation[k.n - 1]
                               = (SELECT oid FROM pg_collation WHERE collname = 'C' AND collnamespace = 'pg_catalog'::regnamespace))
  LOOP
    CONTINUE WHEN t.col IS NULL;
    -- The role's company is the one given, or any for the owner and the bypassing roles.
    mine := format('(%s = (SELECT r.ServerRole_Company FROM public.ServerRoleCompanies r WHERE r.ServerRole_Name = (SELECT session_user::text))'
                   ' OR EXISTS (SELECT 1 FROM pg_catalog.pg_roles u WHERE u.rolname = session_user AND (u.rolsuper OR u.rolbypassrls'
                   ' OR u.oid = (SELECT c.relowner FROM pg_catalog.pg_class c WHERE c.oid = %L::regclass))))',
                   CASE WHEN t.am = 'gin' THEN quote_ident(t.compcol) ELSE '$1' END, 'public.' || quote_ident(t.tab));
    IF t.am = 'gin' THEN
      fn := lower('kovira_trgm_' || t.tab || '_' || t.col);
      EXECUTE format('CREATE OR REPLACE FUNCTION public.%I(text) RETURNS SETOF bigint LANGUAGE sql STABLE SECURITY DEFINER'
                     ' SET search_path = public AS $f$ SELECT %I::bigint FROM public.%I WHERE kfold(%I) LIKE $1 AND %s $f$',
                     fn, t.pkcol, t.tab, t.col, mine);
      EXECUTE format('REVOKE ALL ON FUNCTION public.%I(text) FROM PUBLIC', fn);
    ELSE
      fn := lower('kovira_fold_' || t.tab || '_' || t.col);
      EXECUTE format('CREATE OR REPLACE FUNCTION public.%I(bigint, text, text) RETURNS SETOF bigint LANGUAGE sql STABLE SECURITY DEFINER'
                     ' SET search_path = public AS $f$ SELECT %I::bigint FROM public.%I WHERE %I = $1'
                     ' AND kfold(%I) COLLATE "C" >= $2 AND kfold(%I) COLLATE "C" < $3 AND %s $f$',
                     fn, t.pkcol, t.tab, t.compcol, t.col, t.col, mine);
      EXECUTE format('REVOKE ALL ON FUNCTION public.%I(bigint, text, text) FROM PUBLIC', fn);
    END IF;
  END LOOP;
END $$;
)SQL";

// Each secret parameter's code with each grant that lets a user have it in clear: its
// command's, and always the administrator's.
QList<std::pair<QString, QString>> secretGrants()
{
    // The administrator's right is added to the keys of each code below, so a code for which
    // secretRight names some command still ends up with the administrator's grants as well.
    const ProcedureRight administrator{ProcedureRight::Kind::Administrator, {}, {}};
    QList<std::pair<QString, QString>> out;
    for (const QString &code : secrets::parameterCodes()) {
        // For a code such as "SMSpass", secretRight falls through to the administrator's right, so
        // the sum holds the same keys twice. The pair of code and grant is the primary key of
        // ServerSecretRights, so a repeated pair would make the insert in install fail.
        QStringList keys = grantKeys(secrets::secretRight(code)) + grantKeys(administrator);
        keys.removeDuplicates();
        // The code is stored in lower case because the kovira_secret policies and
        // kovira_may_read_secret lower the parameter's code before they compare: "GSISPassword"
        // becomes "gsispassword". The key is compared as plain text with what
        // kovira_session_grants returns, so the two spellings must agree: '1|component' for a
        // right of type 1, else '2|parent|component', in lower case.
        for (const QString &key : std::as_const(keys))
            out.append({code.toLower(), key});
    }
    return out;
}

// Writes the pairs one to a line, as code, space and grant key. The codes come from a fixed list
// and removing duplicates keeps the order of the rest, so the text is the same on every run of one
// program and changes when a code or its right changes in SecretCodes.h. definition depends on
// that.
QString secretGrantsText()
{
    QString text;
    for (const auto &[code, key] : secretGrants())
        text += code + u' ' + key + u'\n';
    return text;
}

// The first column of every row of a statement.
QStringList column(Database &db, const QString &sql, const Binds &binds = {})
{
    // The whole result is copied into a list before anything else runs, so a caller such as
    // dropRoles can issue new statements while it walks the names. No rows give an empty list, and
    // a NULL in the column becomes an empty string.
    QStringList out;
    QSqlQuery &q = db.exec(sql, binds);
    while (q.next())
        out << q.value(0).toString();
    // exec hands back a reference, so the query object outlives this function; finish releases its
    // result set instead of leaving the cursor open after the return.
    q.finish();
    return out;
}

// The keyed hash that scramVerifier uses to derive two separate keys from one salted password. Key
// and data are taken as raw bytes with their lengths, so zero bytes inside them count like any
// other.
QByteArray hmacSha256(const QByteArray &key, const QByteArray &data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // HMAC returns a null pointer on failure and leaves no usable digest, so the error is thrown
    // here rather than letting a wrong key reach a role's password. On success len is 32 for
    // SHA-256, although the buffer has room for the longest digest OpenSSL knows.
    if (!HMAC(EVP_sha256(), key.constData(), int(key.size()), reinterpret_cast<const unsigned char *>(data.constData()),
              size_t(data.size()), out, &len))
        throw std::runtime_error("HMAC failed");
    // The constructor copies the bytes, which it must, since the buffer lives on this function's
    // stack. Only the first len bytes belong to the digest.
    return QByteArray(reinterpret_cast<const char *>(out), int(len));
}

} // namespace

// Creates or refreshes the roles' whole set-up, and does nothing on an engine other than
// PostgreSQL. It can be run again on a database that already has it: the scripts replace
// functions, drop policies and triggers before creating them, and create tables and roles only
// where they are missing. Tables added since the last run get their policies and privileges in
// this way.
void install(Database &db)
{
    if (db.engine() != Engine::PostgreSQL)
        return;
    // PostgreSQL rolls back schema changes and role creation like ordinary rows, so a failing
    // script leaves the former set-up whole. Other sessions also don't see the steps in between.
    // That matters for ServerSecretRights, which is emptied and refilled here: the kovira_secret
    // policies treat a code missing from it as an ordinary parameter.
    db.transaction(Database::Mode::Write, [&] {
        // First, because the later scripts use its tables and functions. A tag is inserted only
        // when there is none, so running this again keeps the role names. kovira_session_user_id
        // reads the id back from session_user, since current_user would be the owner inside a
        // SECURITY DEFINER function: with tag kv00ab12cd34, role kv00ab12cd34_u42 gives 42, while
        // kv00ab12cd34_users leaves "sers", which is not a number, and gives NULL. At most 18
        // digits are accepted, so the cast to bigint cannot overflow.
        db.execScript(QString::fromUtf8(functions));
        // The table is rebuilt from the program's list rather than added to. A grant withdrawn
        // from secretRight would otherwise go on opening the parameter, and pairs already present
        // would break the primary key on the second run.
        db.exec(QStringLiteral("DELETE FROM ServerSecretRights"));
        for (const auto &[code, key] : secretGrants())
            db.exec(QStringLiteral("INSERT INTO ServerSecretRights (Secret_Code, Secret_Grant) VALUES (:c, :g)"),
                    {{QStringLiteral("c"), code}, {QStringLiteral("g"), key}});
        // The kovira_company policies come first inside this script, because kovira_child_tables
        // takes the tables that carry that policy as its starting points and the kovira_parent
        // policies are made from its answer. kovira_secret is RESTRICTIVE, so it is combined with
        // the company policy by AND: a role needs both the right company and the right grant. It
        // has no WITH CHECK, so its USING condition applies to the rows a role writes too.
        db.execScript(QString::fromUtf8(policies));
        // Has to follow the policies, since it looks only at tables that carry kovira_company. It
        // reads each index key's definition text and keeps those of the form kfold(column); other
        // keys give NULL and are skipped. The function names are made in lower case from table and
        // column, and trigramIds and foldRangeIds must build exactly the same names.
        db.execScript(QString::fromUtf8(indexFunctions));
        // Last, because GRANT ON ALL TABLES covers only the tables that exist at that moment, and
        // because the index functions, just closed to PUBLIC, are opened here to the users' group
        // role. A right on a whole table outranks a list of columns, so for Security_Users and
        // Companies the table right is taken back before the columns are granted. Those lists are
        // read from the catalogue, so a column added later stays closed to the users until this
        // runs again.
        db.execScript(QString::fromUtf8(grants));
    });
}

// Gives everything install would apply as one text, so two results can be compared to learn
// whether the set-up has changed between programs. It is not a script to run: the order differs
// from that of install, and the secret grants at the end are plain lines, not SQL. It doesn't look
// at a database either, so a new table leaves the text as it was, although install would then have
// a policy to add.
QString definition()
{
    return QString::fromUtf8(functions) + QString::fromUtf8(grants) + QString::fromUtf8(policies) + QString::fromUtf8(indexFunctions)
           + secretGrantsText();
}

// Builds an SQL expression for the ids whose folded column matches a LIKE pattern, to be placed in
// a larger statement. With table "Customers", column "Customer_Name" and key "q" it gives
// ARRAY(SELECT kovira_trgm_customers_customer_name(:q)). The caller binds q, given here without
// its colon, to a pattern folded like the column. The names go into the text as they are, so they
// must be plain identifiers.
QString trigramIds(const QString &table, const QString &column, const QString &key)
{
    // The subquery doesn't depend on the outer row, so PostgreSQL computes the array once per
    // statement, and no match gives an empty array rather than NULL. The function exists only
    // where install found a trigram index on kfold(column) of a table with the company policy; for
    // any other pair the statement fails.
    return QStringLiteral("ARRAY(SELECT kovira_trgm_%1_%2(:%3))").arg(table.toLower(), column.toLower(), key);
}

// The counterpart of trigramIds for a B-tree index: the ids of one company's rows whose folded
// column lies in a half-open range in "C" order. The caller binds the company and two ends, named
// after key with "_lo" and "_hi". For the prefix "ab" the ends would be 'ab' and 'ac': "abz" falls
// inside and "ac" itself does not.
QString foldRangeIds(const QString &table, const QString &column, const QString &companyKey, const QString &key)
{
    // The key is used twice, so "name" gives the placeholders :name_lo and :name_hi, and binding
    // one called :name would not match. For a user's role, a company other than its own yields an
    // empty array, not an error, because the function tests the company as part of its condition.
    return QStringLiteral("ARRAY(SELECT kovira_fold_%1_%2(:%3, :%4_lo, :%4_hi))").arg(table.toLower(), column.toLower(), companyKey, key);
}

// Gives the database a new tag, and with it new names for its roles. Roles belong to the whole
// PostgreSQL server and not to one database, so two databases with the same tag, as after a copy,
// would share them. From here on kovira_user_role answers with new names, and those users' roles
// don't exist until syncUserRole has run for each user.
void renewTag(Database &db)
{
    if (db.engine() != Engine::PostgreSQL)
        return;
    // Tag and group role must change together: kovira_sync_user_role creates each user's role as a
    // member of the group named after the current tag, and that would fail if the new tag were
    // stored without its group.
    db.transaction(Database::Mode::Write, [&] {
        db.exec(QStringLiteral("UPDATE ServerRoleTag SET Tag = 'kv' || substr(md5(random()::text || clock_timestamp()::text), 1, 10)"));
        // The script works out the group's name from the tag it finds, so it has to run after the
        // update: it then creates the new group and gives it the privileges. The policies need no
        // second run, because they look up the session's role name in ServerRoleCompanies and hold
        // no tag themselves.
        db.execScript(QString::fromUtf8(grants));
    });
}

// The database's current tag without the underscore that kovira_role_prefix adds, which is the
// form dropRoles expects. It is empty on another engine and on a database where install has not
// run.
QString tag(Database &db)
{
    // The engine is tested first, so the PostgreSQL catalogue call never reaches another engine.
    // to_regclass gives NULL for a missing table, where selecting from it would raise an error and
    // abort the transaction the caller may be in.
    if (db.engine() != Engine::PostgreSQL || !db.scalar(QStringLiteral("SELECT to_regclass('serverroletag') IS NOT NULL")).toBool())
        return {};
    return db.scalar(QStringLiteral("SELECT min(Tag) FROM ServerRoleTag")).toString();
}

// Works out the name and doesn't check that the user or the role exists: with tag kv00ab12cd34,
// user 7 gives kv00ab12cd34_u7. This is the same name that the LoginUsers view shows as role_name.
// There is no engine test, so it is for a PostgreSQL database on which install has run.
QString roleOf(Database &db, qint64 userId)
{
    return db.scalar(QStringLiteral("SELECT kovira_user_role(:u)"), {{QStringLiteral("u"), userId}}).toString();
}

// Lists, in lower case and sorted, the tables that should carry the company policy, to be held
// against tablesWithPolicy. The test for a company column has to stay in step with the one in the
// policies script. A table whose only such column is its single-column primary key is left out, as
// there.
QStringList companyTables(Database &db)
{
    // DISTINCT is needed because a table with two company columns is found once for each of them.
    // The doubled backslash reaches the server as a single one and makes the underscore literal;
    // alone it would stand for any character in a LIKE.
    return column(db, QStringLiteral(
        "SELECT DISTINCT lower(c.relname) FROM pg_class c"
        " JOIN pg_namespace n ON n.oid = c.relnamespace AND n.nspname = 'public'"
        " JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped"
        " WHERE c.relkind = 'r' AND lower(a.attname) LIKE '%company\\_id'"
        " AND NOT EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = c.oid AND i.indisprimary AND i.indnatts = 1 AND i.indkey[0] = a.attnum)"
        " ORDER BY 1"));
}

// Asks the server which tables take their company from a parent row, and through which columns.
// For a parent Vouchers with key Voucher_id, the column VoucherVat_Voucher_id of VouchersVats
// loses its part up to the first underscore and then its underscores, giving "voucherid", which
// equals the key treated alike. The answer starts from the tables that have the company policy, so
// it is empty until those exist. The function is closed to PUBLIC and not granted to the users'
// group, so this is for the owner's connection.
QList<ChildTable> childTables(Database &db)
{
    QList<ChildTable> out;
    // The four columns are in the order in which ChildTable is filled below, so a change to one
    // needs the other. The rows are sorted by table name here, while the policies script sorts by
    // level.
    QSqlQuery &q = db.exec(QStringLiteral("SELECT lower(tab), lower(col), lower(parent), lower(pcol) FROM kovira_child_tables() ORDER BY 1"));
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    q.finish();
    return out;
}

// The tables on which the parent policy is really in force, in the same lower case and order as
// the table names of childTables, so the two lists can be compared directly. The test of
// relrowsecurity is needed because PostgreSQL ignores a table's policies while its row security is
// off.
QStringList tablesWithParentPolicy(Database &db)
{
    return column(db, QStringLiteral(
        "SELECT lower(c.relname) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace AND n.nspname = 'public'"
        " JOIN pg_policy p ON p.polrelid = c.oid AND p.polname = 'kovira_parent'"
        " WHERE c.relrowsecurity ORDER BY 1"));
}

// The tables on which the company policy is in force, for comparison with companyTables. It can
// name a table that the other list lacks: Security_UsersParameters gets a policy of this name by a
// statement of its own, which finds the company through the user's row.
QStringList tablesWithPolicy(Database &db)
{
    return column(db, QStringLiteral(
        "SELECT lower(c.relname) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace AND n.nspname = 'public'"
        " JOIN pg_policy p ON p.polrelid = c.oid AND p.polname = 'kovira_company'"
        " WHERE c.relrowsecurity ORDER BY 1"));
}

// Removes the group role and the users' roles of one tag from the server; kovira_login is shared
// by all tags and stays. PostgreSQL refuses to drop a role that still holds privileges in some
// database, and the grants script gives the group many, so the database that used the tag has to
// be gone first.
void dropRoles(Database &server, const QString &prefix)
{
    // Matches a tag exactly as the scripts make it, "kv" and ten hexadecimal digits. Any other
    // prefix ends the call without an error, and so does the empty string that tag returns when
    // there is none; with an empty prefix the search below would no longer be tied to one
    // database's roles.
    static const QRegularExpression plain(QStringLiteral("^kv[0-9a-f]{10}$"));
    if (server.engine() != Engine::PostgreSQL || !plain.match(prefix).hasMatch())
        return;
    // The escaped underscore must follow the tag literally, so only names of the form tag, "_" and
    // a rest are found. Role names sort by byte value, so descending order puts the group, ending
    // in "_users", before members such as "_u7". Dropping a group ends its memberships and leaves
    // the members themselves to be dropped in turn.
    const QStringList roles = column(server, QStringLiteral("SELECT rolname FROM pg_roles WHERE rolname LIKE :p ORDER BY rolname DESC"),
                                     {{QStringLiteral("p"), prefix + QStringLiteral("\\_%")}});
    // The names follow the tag's own pattern (letters, digits, "_"), so quoting is enough.
    for (const QString &r : roles)
        server.exec(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(r));
}

// Brings a user's server role into line with his row in Security_Users. The server function reads
// company and active flag from that row, so the row must be saved before this call. A role that is
// missing is created, an inactive user's role loses its LOGIN, and the role of a user whose row is
// gone is dropped. On a user's own connection the server raises an error unless he administers the
// company concerned.
void syncUserRole(Database &db, qint64 userId, const QString &password)
{
    if (db.engine() != Engine::PostgreSQL)
        return;
    // On a database where install has not run there is no such function, and calling it would
    // fail; to_regprocedure answers NULL instead, and the user is then left without a server role
    // until a later call.
    if (!db.scalar(QStringLiteral("SELECT to_regprocedure('kovira_sync_user_role(bigint,text)') IS NOT NULL")).toBool())
        return;
    // An empty password is sent as a NULL of string type, which tells the server function to keep
    // the password the role has; an empty string would be refused there as not a verifier. A role
    // created in this way has no password yet, so a password login with it fails until one is
    // given. The clear text stays in the program, since PostgreSQL stores a ready SCRAM verifier
    // as it is.
    db.scalar(QStringLiteral("SELECT kovira_sync_user_role(:u, :v)"),
              {{QStringLiteral("u"), userId},
               {QStringLiteral("v"), password.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(scramVerifier(password))}});
}

// Returns an SQL expression, not a value, telling what a user has stored: 0 for nothing, 1 for a
// password, 2 for a secret code and 3 for both. userId is itself SQL text, such as a column name
// or a placeholder, and goes into the expression unchanged.
QString credentialsStored(Database &db, const QString &userId)
{
    // A user's role has no SELECT on the two hash columns, so here the answer comes from a
    // function that runs with its owner's rights. That function finds no row for a user of another
    // company and gives NULL, which coalesce turns into 0.
    if (db.engine() == Engine::PostgreSQL)
        return QStringLiteral("coalesce(kovira_user_credentials(%1), 0)").arg(userId);
    // This form ignores userId and reads the columns directly, so the statement around it must
    // select from Security_Users, with its current row being the user in question.
    return QStringLiteral("(CASE WHEN coalesce(Security_User_password, '') = '' THEN 0 ELSE 1 END"
                          " + CASE WHEN coalesce(Security_User_secretpass, '') = '' THEN 0 ELSE 2 END)");
}

// Computes the text PostgreSQL keeps for a SCRAM-SHA-256 password, from which the password cannot
// be read back. A new salt is drawn on each call, so the same password gives a different text
// every time, and two results cannot be compared to see whether the passwords are equal.
QString scramVerifier(const QString &password)
{
    // The count is written into the verifier, and the server passes it on to the client at login,
    // so changing it affects only passwords set afterwards. The check in kovira_sync_user_role
    // accepts four to seven digits; a higher count makes each login slower for the client.
    constexpr int iterations = 4096;
    // Normalised as the client's SASLprep does before it proves the password.
    const QByteArray pw = password.normalized(QString::NormalizationForm_KC).toUtf8();
    QByteArray salt(16, Qt::Uninitialized);
    // The salt's bytes are uninitialised until this call fills them. RAND_bytes reports success
    // only by 1, while its failures are 0 or negative, so a plain test for non-zero would take -1
    // for success.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), int(salt.size())) != 1)
        throw std::runtime_error("no random bytes from the system");
    // 32 bytes is the output length of SHA-256 and the size SCRAM-SHA-256 prescribes for the
    // salted password. Another length would lead to keys that the client never arrives at.
    QByteArray salted(32, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), int(salted.size()),
                          reinterpret_cast<unsigned char *>(salted.data()))
        != 1)
        throw std::runtime_error("PBKDF2 failed");
    // The labels "Client Key" here and "Server Key" below are fixed by the SCRAM standard, down to
    // the letter. The client uses the same ones at login, so any change to them makes each
    // password set afterwards fail.
    const QByteArray clientKey = hmacSha256(salted, QByteArrayLiteral("Client Key"));
    unsigned char stored[SHA256_DIGEST_LENGTH];
    // Only the hash of the client key is kept. At login the server recovers the client key from
    // the client's proof, hashes it and compares the result with this value, so what is stored is
    // not enough to log in with.
    SHA256(reinterpret_cast<const unsigned char *>(clientKey.constData()), size_t(clientKey.size()), stored);
    // This key serves the other direction: the server signs its final message with it, which shows
    // the client that the server holds the verifier. It is stored as it is, without a further
    // hash.
    const QByteArray serverKey = hmacSha256(salted, QByteArrayLiteral("Server Key"));
    // The layout is iterations, salt, stored key and server key, and the pattern in
    // kovira_sync_user_role checks it. The 16 salt bytes become 24 characters of Base64, within
    // its 4 to 64, and each 32-byte key becomes the 44 it demands. Base64 contains neither "$" nor
    // ":", so the separators are unambiguous.
    return QStringLiteral("SCRAM-SHA-256$%1:%2$%3:%4")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(stored), SHA256_DIGEST_LENGTH).toBase64()),
             QString::fromLatin1(serverKey.toBase64()));
}

} // namespace kovira::ServerRoles
