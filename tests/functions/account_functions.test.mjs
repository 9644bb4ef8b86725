// The account functions against the embedded project served by veltaro-admin: who may
// create and reset which accounts, the replies the desktop reads, and what a created
// account looks like. run.sh plays it twice, against the Deno functions and against the
// embedded project's own (VELTARO_FUNCTIONS_URL, VELTARO_LABEL), so the two answer alike.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { createClient } from '@supabase/supabase-js';

const url = process.env.VELTARO_URL;
const anonKey = process.env.VELTARO_ANON_KEY;
const functionsUrl = process.env.VELTARO_FUNCTIONS_URL;
const label = process.env.VELTARO_LABEL;
const domain = `${label}.functions.test`; // each run's accounts are its own

// Node 20 has no WebSocket; the realtime client is never opened.
class NoWebSocket {
  constructor() {
    throw new Error('realtime is not used');
  }
}
const newClient = () =>
  createClient(url, anonKey, { auth: { persistSession: false, autoRefreshToken: false }, realtime: { transport: NoWebSocket } });

const password = 'first-pass-1';
const admin = newClient();
const sites = {};
const ids = {};
const tokens = {};

// One function call as the desktop sends it; the status and the decoded body.
async function call(name, token, body) {
  const answer = await fetch(`${functionsUrl}/functions/v1/${name}`, {
    method: 'POST',
    headers: { Authorization: `Bearer ${token}`, apikey: anonKey, 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  return { status: answer.status, body: await answer.json() };
}

const account = (email, role, extra = {}) => ({
  email, password, display_name: email.split('@')[0], role, phone: null, job_grade: null, job_title: null, ...extra,
});

async function signIn(email, secret = password) {
  const client = newClient();
  const { data, error } = await client.auth.signInWithPassword({ email, password: secret });
  return error ? null : data.session.access_token;
}

async function profileOf(id) {
  const { data, error } = await admin.from('profiles').select('*').eq('id', id).single();
  assert.equal(error, null);
  return data;
}

before(async () => {
  assert.equal((await admin.auth.signInWithPassword({
    email: process.env.VELTARO_ADMIN_EMAIL, password: process.env.VELTARO_ADMIN_PASSWORD,
  })).error, null);
  tokens.admin = (await admin.auth.getSession()).data.session.access_token;
  // Each run's sites are its own too: one project holds one live site of a name.
  const { data, error } = await admin.from('sites').insert([{ name: `가 현장 ${label}` }, { name: `나 현장 ${label}` }])
    .select('id, name');
  assert.equal(error, null);
  [sites.A, sites.B] = data.map((row) => row.id);

  // The cast, made through the function itself, then placed as each case needs.
  const cast = {
    managerA: ['site_manager', { site_id: sites.A }],
    managerB: ['site_manager', { site_id: sites.B }],
    managerNoSite: ['site_manager', {}],
    workerA: ['worker', { site_id: sites.A }],
    workerB: ['worker', { site_id: sites.B }],
    inactiveManagerA: ['site_manager', { site_id: sites.A, is_active: false }],
    deletedManagerA: ['site_manager', { site_id: sites.A, deleted_at: '2026-01-01T00:00:00Z' }],
  };
  for (const [name, [role, placed]] of Object.entries(cast)) {
    const made = await call('create-user', tokens.admin, account(`${name.toLowerCase()}@${domain}`, role));
    assert.equal(made.status, 200, JSON.stringify(made.body));
    ids[name] = made.body.user_id;
    // Signed in before it is placed: a deleted account can no longer sign in at all.
    tokens[name] = await signIn(`${name.toLowerCase()}@${domain}`);
    assert.ok(tokens[name], name);
    if (Object.keys(placed).length) {
      const { error: placeError } = await admin.from('profiles').update(placed).eq('id', ids[name]);
      assert.equal(placeError, null);
    }
  }
});

test(`${label}: create-user: the callers table`, async () => {
  const noRight = '계정을 관리할 권한이 없습니다';
  const workersOnly = '현장관리자는 현장근로자 계정만 만들 수 있습니다';
  const cases = [
    ['admin', 'admin', 200],
    ['admin', 'site_manager', 200],
    ['admin', 'worker', 200],
    ['managerA', 'worker', 200],
    ['managerA', 'site_manager', 403, workersOnly],
    ['managerA', 'admin', 403, workersOnly],
    ['managerNoSite', 'worker', 403, noRight],
    ['workerA', 'worker', 403, noRight],
    ['workerA', 'admin', 403, noRight],
    ['inactiveManagerA', 'worker', 403, noRight],
    ['deletedManagerA', 'worker', 403, noRight],
    ['anon', 'worker', 401, '로그인이 필요합니다'],
    ['forged', 'worker', 401, '로그인이 필요합니다'],
  ];
  for (const [caller, role, status, error] of cases) {
    const token = caller === 'anon' ? anonKey : caller === 'forged' ? `${tokens.workerA}x` : tokens[caller];
    const email = `made-by-${caller.toLowerCase()}-as-${role}@${domain}`;
    const made = await call('create-user', token, account(email, role));
    const what = `${caller} creates ${role}`;
    assert.equal(made.status, status, `${what}: ${JSON.stringify(made.body)}`);
    if (error) {
      assert.deepEqual(made.body, { error }, what);
      assert.equal(await signIn(email), null, `${what}: no identity was made`);
    } else {
      assert.ok(await signIn(email), `${what}: the new account signs in`);
    }
  }
});

test(`${label}: create-user: the new profile exists when the reply comes, in the embedded shape`, async () => {
  const made = await call('create-user', tokens.admin, account(`  Shape@${domain.toUpperCase()} `, 'site_manager', {
    display_name: '모양 확인', phone: '010-1234-5678', job_grade: '과장', job_title: '안전관리자',
  }));
  assert.equal(made.status, 200, JSON.stringify(made.body));
  const row = await profileOf(made.body.user_id);
  assert.deepEqual(
    [row.email, row.display_name, row.role, row.phone, row.job_grade, row.job_title, row.site_id],
    [`shape@${domain}`, '모양 확인', 'site_manager', '010-1234-5678', '과장', '안전관리자', null]);
  assert.deepEqual([row.is_active, row.ai_test_enabled, row.ai_settings_enabled, row.deleted_at], [true, true, true, null]);

  // A site manager's worker is placed on the manager's site, whatever it asks.
  const worker = await call('create-user', tokens.managerA, account(`placed@${domain}`, 'worker', { site_id: sites.B }));
  assert.equal(worker.status, 200, JSON.stringify(worker.body));
  assert.equal((await profileOf(worker.body.user_id)).site_id, sites.A);
});

test(`${label}: create-user: refusals of the request itself`, async () => {
  await call('create-user', tokens.admin, account(`taken@${domain}`, 'worker'));
  const cases = [
    [account(`taken@${domain}`, 'worker'), '이미 등록된 아이디입니다'],
    [account(` TAKEN@${domain}`, 'worker'), '이미 등록된 아이디입니다'],
    [account(`short@${domain}`, 'worker', { password: '12345' }), '비밀번호는 6자 이상이어야 합니다'],
    [account(`noname@${domain}`, 'worker', { display_name: '  ' }), '아이디와 이름을 입력해주세요'],
    [account('', 'worker'), '아이디와 이름을 입력해주세요'],
    [account(`boss@${domain}`, 'boss'), '알 수 없는 역할입니다: boss'],
  ];
  for (const [body, error] of cases) {
    const made = await call('create-user', tokens.admin, body);
    assert.equal(made.status, 400, JSON.stringify(body));
    assert.deepEqual(made.body, { error }, JSON.stringify(body));
  }
  const { data } = await admin.from('profiles').select('id').eq('email', `taken@${domain}`);
  assert.equal(data.length, 1, 'a refused duplicate leaves the one account');
});

test(`${label}: create-user: a text past the profile's bound names its field and leaves no account`, async () => {
  const cases = [
    ['display_name', '가'.repeat(300000), '이름은 10000자까지 입력할 수 있습니다'],
    ['job_title', '가'.repeat(10001), '직책은 10000자까지 입력할 수 있습니다'],
  ];
  for (const [field, value, error] of cases) {
    const email = `long-${field.replace('_', '-')}@${domain}`;
    const made = await call('create-user', tokens.admin, account(email, 'worker', { [field]: value }));
    assert.equal(made.status, 400, field);
    assert.deepEqual(made.body, { error, field }, field);
    const { data } = await admin.from('profiles').select('id').eq('email', email);
    assert.equal(data.length, 0, `${field}: no profile stayed behind`);
    // No identity either: the same e-mail is free for the corrected request (a sign-in that
    // fails would count against the address's sign-in throttle).
    const again = await call('create-user', tokens.admin, account(email, 'worker'));
    assert.equal(again.status, 200, `${field}: ${JSON.stringify(again.body)}`);
  }
});

test(`${label}: reset-password: the callers table`, async () => {
  const noRight = '계정을 관리할 권한이 없습니다';
  const notManaged = '이 계정을 관리할 권한이 없습니다';
  const cases = [
    ['admin', 'workerA', 200],
    ['admin', 'managerB', 200],
    ['managerA', 'workerA', 200],
    ['managerA', 'workerB', 403, notManaged],
    ['managerB', 'workerA', 403, notManaged],
    ['managerA', 'managerB', 403, notManaged],
    ['managerA', 'admin', 403, notManaged],
    ['managerNoSite', 'workerA', 403, noRight],
    ['workerA', 'workerA', 403, noRight],
    ['inactiveManagerA', 'workerA', 403, noRight],
    ['deletedManagerA', 'workerA', 403, noRight],
    ['anon', 'workerA', 401, '로그인이 필요합니다'],
    ['admin', 'unknown', 404, '계정을 찾을 수 없습니다'],
    ['admin', 'not an id', 404, '계정을 찾을 수 없습니다'],
    ['managerA', 'unknown', 404, '계정을 찾을 수 없습니다'],
  ];
  const adminId = (await admin.auth.getUser()).data.user.id;
  for (const [caller, target, status, error] of cases) {
    const userId = target === 'admin' ? adminId : target === 'unknown' ? '00000000-0000-4000-8000-000000000000'
      : target === 'not an id' ? 'nobody' : ids[target];
    const newPassword = `reset-by-${caller}`;
    const token = caller === 'anon' ? anonKey : tokens[caller];
    const reset = await call('reset-password', token, { user_id: userId, new_password: newPassword });
    const what = `${caller} resets ${target}`;
    assert.equal(reset.status, status, `${what}: ${JSON.stringify(reset.body)}`);
    if (error) {
      assert.deepEqual(reset.body, { error }, what);
    } else {
      const email = (await profileOf(userId)).email;
      // The new password signs in; its session stands in for those the reset ended.
      tokens[target] = await signIn(email, newPassword);
      assert.ok(tokens[target], `${what}: the new password signs in`);
    }
  }
  // The administrator's own password was never changed by a refused reset.
  assert.ok(await signIn(process.env.VELTARO_ADMIN_EMAIL, process.env.VELTARO_ADMIN_PASSWORD));

  const weak = await call('reset-password', tokens.admin, { user_id: ids.workerB, new_password: '123' });
  assert.deepEqual([weak.status, weak.body], [400, { error: '비밀번호는 6자 이상이어야 합니다' }]);
});
