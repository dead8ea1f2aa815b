-- Schema of the training server's store. Each section applies once, in order, to a database
-- whose PRAGMA user_version is below the section's number.

-- version 1
CREATE TABLE settings (
    key   TEXT PRIMARY KEY,
    value TEXT NOT NULL
);

CREATE TABLE users (
    duz              TEXT PRIMARY KEY,
    name             TEXT NOT NULL,
    initials         TEXT NOT NULL DEFAULT '',
    title            TEXT NOT NULL DEFAULT '',
    service          TEXT NOT NULL DEFAULT '',
    access_hash      TEXT NOT NULL,
    verify_hash      TEXT NOT NULL,
    esig_hash        TEXT NOT NULL DEFAULT '',
    salt             TEXT NOT NULL,
    verify_expired   INTEGER NOT NULL DEFAULT 0,
    signon_refused   INTEGER NOT NULL DEFAULT 0,
    is_provider      INTEGER NOT NULL DEFAULT 0,
    default_cosigner TEXT NOT NULL DEFAULT '',
    selected_patient TEXT NOT NULL DEFAULT ''
);

CREATE TABLE user_keys (
    duz TEXT NOT NULL REFERENCES users(duz) ON DELETE CASCADE,
    key TEXT NOT NULL,
    PRIMARY KEY (duz, key)
);

CREATE TABLE user_contexts (
    duz     TEXT NOT NULL REFERENCES users(duz) ON DELETE CASCADE,
    context TEXT NOT NULL,
    PRIMARY KEY (duz, context)
);

CREATE TABLE user_divisions (
    duz        TEXT NOT NULL REFERENCES users(duz) ON DELETE CASCADE,
    ien        TEXT NOT NULL,
    name       TEXT NOT NULL,
    code       TEXT NOT NULL,
    is_default INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (duz, ien)
);

CREATE TABLE journal (
    id         INTEGER PRIMARY KEY AUTOINCREMENT,
    time       TEXT NOT NULL,
    connection INTEGER NOT NULL,
    user       TEXT NOT NULL DEFAULT '',
    context    TEXT NOT NULL DEFAULT '',
    procedure  TEXT NOT NULL,
    params     TEXT NOT NULL,
    failed     INTEGER NOT NULL DEFAULT 0,
    error      TEXT NOT NULL DEFAULT ''
);

-- version 2
-- The clinic's application data.
CREATE TABLE clinics (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  line1 TEXT NOT NULL,
  line2 TEXT NOT NULL,
  line3 TEXT NOT NULL,
  seq INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE indications (
  seq INTEGER PRIMARY KEY,
  text TEXT NOT NULL,
  code TEXT NOT NULL
);
CREATE TABLE order_items (
  item TEXT PRIMARY KEY,
  name TEXT NOT NULL
);
CREATE TABLE patients (
  dfn TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  sex TEXT NOT NULL DEFAULT '',
  dob TEXT NOT NULL DEFAULT '',
  ssn TEXT NOT NULL DEFAULT '',
  clinic_id TEXT NOT NULL DEFAULT '',
  street1 TEXT NOT NULL DEFAULT '',
  street2 TEXT NOT NULL DEFAULT '',
  street3 TEXT NOT NULL DEFAULT '',
  city TEXT NOT NULL DEFAULT '',
  state TEXT NOT NULL DEFAULT '',
  zip TEXT NOT NULL DEFAULT '',
  bad_address TEXT NOT NULL DEFAULT '0',
  address_type TEXT NOT NULL DEFAULT '',
  home_phone TEXT NOT NULL DEFAULT '',
  work_phone TEXT NOT NULL DEFAULT '',
  sc_summary TEXT NOT NULL DEFAULT '',
  sc_questions TEXT NOT NULL DEFAULT ''
);
CREATE TABLE appointments (
  id INTEGER PRIMARY KEY,
  dfn TEXT NOT NULL,
  clinic TEXT NOT NULL,
  at TEXT NOT NULL,
  location TEXT NOT NULL DEFAULT ''
);
CREATE INDEX appointments_dfn ON appointments(dfn);
CREATE TABLE labs (
  id INTEGER PRIMARY KEY,
  dfn TEXT NOT NULL,
  test TEXT NOT NULL,
  value TEXT NOT NULL,
  taken TEXT NOT NULL,
  test_name TEXT NOT NULL DEFAULT ''
);
CREATE INDEX labs_dfn ON labs(dfn, test, taken);
CREATE TABLE records (
  dfn TEXT PRIMARY KEY,
  header TEXT NOT NULL DEFAULT '',
  special TEXT NOT NULL DEFAULT '',
  risks TEXT NOT NULL DEFAULT '',
  people TEXT NOT NULL DEFAULT '',
  reminder TEXT NOT NULL DEFAULT '',
  bridging TEXT NOT NULL DEFAULT '0',
  bridging_comments TEXT NOT NULL DEFAULT '',
  clinic TEXT NOT NULL DEFAULT '',
  no_draw TEXT NOT NULL DEFAULT '',
  created TEXT NOT NULL DEFAULT ''
);
CREATE TABLE entries (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  dfn TEXT NOT NULL,
  entry_date TEXT NOT NULL,
  inr TEXT NOT NULL DEFAULT '',
  location TEXT NOT NULL DEFAULT '',
  pill_strength TEXT NOT NULL DEFAULT '',
  twd TEXT NOT NULL DEFAULT '',
  daily TEXT NOT NULL DEFAULT '',
  notice TEXT NOT NULL DEFAULT '',
  extra TEXT NOT NULL DEFAULT '',
  author TEXT NOT NULL DEFAULT '',
  indication TEXT NOT NULL DEFAULT '',
  goal TEXT NOT NULL DEFAULT '',
  visit_kind TEXT NOT NULL DEFAULT '',
  state TEXT NOT NULL DEFAULT 'SAVE',
  complex INTEGER NOT NULL DEFAULT 0,
  clinic TEXT NOT NULL DEFAULT '',
  complication_code INTEGER NOT NULL DEFAULT 0,
  deleted INTEGER NOT NULL DEFAULT 0,
  filed_at TEXT NOT NULL DEFAULT ''
);
CREATE INDEX entries_dfn ON entries(dfn, entry_date);
CREATE TABLE entry_lines (
  entry_id INTEGER NOT NULL,
  kind TEXT NOT NULL,
  seq INTEGER NOT NULL,
  text TEXT NOT NULL,
  PRIMARY KEY (entry_id, kind, seq)
);
CREATE TABLE locks (
  dfn TEXT PRIMARY KEY,
  duz TEXT NOT NULL,
  since TEXT NOT NULL
);
CREATE TABLE notes (
  ien INTEGER PRIMARY KEY AUTOINCREMENT,
  dfn TEXT NOT NULL,
  title TEXT NOT NULL,
  author TEXT NOT NULL,
  cosigner TEXT NOT NULL DEFAULT '',
  location1 TEXT NOT NULL DEFAULT '',
  location2 TEXT NOT NULL DEFAULT '',
  visit TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL DEFAULT 'UNSIGNED',
  created TEXT NOT NULL,
  signed TEXT NOT NULL DEFAULT '',
  signer TEXT NOT NULL DEFAULT ''
);
CREATE TABLE note_lines (
  ien INTEGER NOT NULL,
  seq INTEGER NOT NULL,
  text TEXT NOT NULL,
  PRIMARY KEY (ien, seq)
);
CREATE TABLE note_titles (
  ien TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  cosign INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE encounters (
  id INTEGER PRIMARY KEY,
  dfn TEXT NOT NULL,
  provider TEXT NOT NULL,
  location TEXT NOT NULL,
  appt TEXT NOT NULL,
  kind TEXT NOT NULL,
  indication TEXT NOT NULL,
  primary_indication TEXT NOT NULL,
  filed_by TEXT NOT NULL,
  filed_at TEXT NOT NULL
);
CREATE TABLE orders (
  id INTEGER PRIMARY KEY,
  dfn TEXT NOT NULL,
  provider TEXT NOT NULL,
  location TEXT NOT NULL,
  item TEXT NOT NULL,
  draw TEXT NOT NULL,
  placed_by TEXT NOT NULL,
  placed_at TEXT NOT NULL
);
CREATE TABLE consults (
  id TEXT PRIMARY KEY,
  dfn TEXT NOT NULL,
  requested TEXT NOT NULL,
  service TEXT NOT NULL,
  text TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'PENDING',
  note TEXT NOT NULL DEFAULT '',
  completed_by TEXT NOT NULL DEFAULT ''
);

-- version 3
-- Sign-on finds a user by the keyed hash of the access code; failed sign-ons are counted per
-- user. Clinic-wide statistics read the records of one clinic and the live entries of each
-- patient through indexes.
ALTER TABLE users ADD COLUMN access_index TEXT NOT NULL DEFAULT '';
ALTER TABLE users ADD COLUMN failed_signons INTEGER NOT NULL DEFAULT 0;
CREATE UNIQUE INDEX users_access_index ON users(access_index) WHERE access_index <> '';
CREATE INDEX records_clinic ON records(clinic);
CREATE INDEX entries_live ON entries(dfn, entry_date, id) WHERE deleted = 0 AND state = 'SAVE';
