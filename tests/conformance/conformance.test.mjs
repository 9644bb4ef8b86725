// The official JavaScript client against the embedded project served by veltaro-admin.
// Every call here is one the desktop program's own client makes in the same form.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { createClient } from '@supabase/supabase-js';

const url = process.env.VELTARO_URL;
const anonKey = process.env.VELTARO_ANON_KEY;
const adminEmail = process.env.VELTARO_ADMIN_EMAIL;
const adminPassword = process.env.VELTARO_ADMIN_PASSWORD;

// The program uses no realtime channels; Node 20 has no WebSocket of its own, so the
// realtime client gets a transport that is never opened.
class NoWebSocket {
  constructor() {
    throw new Error('realtime is not used');
  }
}

const newClient = () =>
  createClient(url, anonKey, {
    auth: { persistSession: false, autoRefreshToken: false },
    realtime: { transport: NoWebSocket },
  });

const supabase = newClient();
const siteIds = {};

before(async () => {
  const { error } = await supabase.auth.signInWithPassword({ email: adminEmail, password: adminPassword });
  assert.equal(error, null);
  const { data, error: insertError } = await supabase
    .from('sites')
    .insert([
      { name: '알파', address: '서울', daily_work_hours: 8 },
      { name: '베타', address: null, daily_work_hours: 7.5, is_active: false },
      { name: '감마', address: '부산', daily_work_hours: null },
    ], { defaultToNull: false }) // keys a row leaves out take their column defaults
    .select('id, name');
  assert.equal(insertError, null);
  for (const row of data) siteIds[row.name] = row.id;
});

test('sign-in with a good password answers a session, a bad one the hosted error', async () => {
  const client = newClient();
  const good = await client.auth.signInWithPassword({ email: adminEmail, password: adminPassword });
  assert.equal(good.error, null);
  assert.equal(good.data.user.email, adminEmail);
  assert.ok(good.data.session.access_token);

  const bad = await newClient().auth.signInWithPassword({ email: adminEmail, password: 'wrong-password' });
  assert.equal(bad.data.session, null);
  assert.equal(bad.error.message, 'Invalid login credentials');
  assert.equal(bad.error.status, 400);

  const { data: user } = await client.auth.getUser();
  assert.equal(user.user.email, adminEmail);
  assert.equal((await client.auth.signOut({ scope: 'local' })).error, null);
  assert.equal((await client.auth.getUser()).data.user, null);
});

test('the anon key reaches no table', async () => {
  const { data, error } = await newClient().from('sites').select('id');
  assert.equal(data, null);
  assert.equal(error.code, '42501');
});

test('embedded select follows foreign keys both ways, with aliases', async () => {
  const { error } = await supabase.from('tbm_workers').insert([
    { site_id: siteIds['알파'], name: '홍길동', work_type: '철근' },
    { site_id: siteIds['알파'], name: '김철수' },
  ]);
  assert.equal(error, null);
  const toOne = await supabase.from('tbm_workers').select('name, site:sites(name)').order('name');
  assert.equal(toOne.error, null);
  assert.deepEqual(toOne.data, [
    { name: '김철수', site: { name: '알파' } },
    { name: '홍길동', site: { name: '알파' } },
  ]);
  const toMany = await supabase.from('sites').select('name, tbm_workers(name)').eq('id', siteIds['알파']).single();
  assert.equal(toMany.error, null);
  assert.equal(toMany.data.tbm_workers.length, 2);
});

test('or with a nested and, values keep their JSON types', async () => {
  const { data, error } = await supabase
    .from('sites')
    .select('name, is_active, daily_work_hours')
    .or('name.eq.베타,and(address.eq.부산,daily_work_hours.is.null)')
    .order('name');
  assert.equal(error, null);
  assert.deepEqual(data, [
    { name: '감마', is_active: true, daily_work_hours: null },
    { name: '베타', is_active: false, daily_work_hours: 7.5 },
  ]);
});

test('a filter value with commas, parentheses, quotes and dots stays one value', async () => {
  const tricky = 'a,b (c) "d".e';
  await supabase.from('sites').insert({ name: tricky });
  const eq = await supabase.from('sites').select('name').eq('name', tricky);
  assert.deepEqual(eq.data, [{ name: tricky }]);
  // supabase-js quotes it without escaping the inner quotes; PostgREST then reads the list
  // as malformed, and so does the embedded project. Escaped, it is one value.
  const unescaped = await supabase.from('sites').select('name').in('name', [tricky, 'x']);
  assert.equal(unescaped.error.code, 'PGRST100');
  const escaped = await supabase.from('sites').select('name').filter('name', 'in', '("a,b (c) \\"d\\".e",x)');
  assert.deepEqual(escaped.data, [{ name: tricky }]);
  await supabase.from('sites').delete().eq('name', tricky);
});

test('in() and or() read quotes, commas and parentheses in values as PostgREST does', async () => {
  const names = ["현장 A, (1) 'x'", 'a"b', 'c)d', '50% a+b&c=d'];
  const { error } = await supabase.from('sites').insert(names.map((name) => ({ name })));
  assert.equal(error, null);
  const inList = await supabase.from('sites').select('name').in('name', names).order('name');
  assert.equal(inList.error, null);
  assert.deepEqual(inList.data.map((r) => r.name), [...names].sort());
  const either = await supabase.from('sites').select('name').or('name.eq."c)d",name.in.(a"b,x)').order('name');
  assert.deepEqual(either.data.map((r) => r.name), ['a"b', 'c)d']);
  const tooDeep = await supabase.from('sites').select('name').or('and(or(and(or(and(or(and(or(and(name.eq.x)))))))))');
  assert.equal(tooDeep.status, 400);
  assert.equal(tooDeep.error.code, '54001');
  await supabase.from('sites').delete().in('name', names);
});

test('order with nullslast and nullsfirst', async () => {
  const last = await supabase
    .from('sites')
    .select('name')
    .in('id', Object.values(siteIds))
    .order('address', { ascending: false, nullsFirst: false });
  assert.deepEqual(last.data.map((r) => r.name), ['알파', '감마', '베타']);
  const first = await supabase
    .from('sites')
    .select('name')
    .in('id', Object.values(siteIds))
    .order('address', { ascending: true, nullsFirst: true });
  assert.deepEqual(first.data.map((r) => r.name), ['베타', '감마', '알파']);
});

test('range and count', async () => {
  const page = await supabase
    .from('sites')
    .select('name', { count: 'exact' })
    .in('id', Object.values(siteIds))
    .order('name')
    .range(1, 2);
  assert.equal(page.error, null);
  assert.equal(page.count, 3);
  assert.deepEqual(page.data.map((r) => r.name), ['베타', '알파']);

  const head = await supabase
    .from('sites')
    .select('*', { count: 'exact', head: true })
    .in('id', Object.values(siteIds))
    .eq('is_active', true);
  assert.equal(head.error, null);
  assert.equal(head.count, 2);
  assert.equal(head.data, null);
});

test('single and maybeSingle answer the dialect errors', async () => {
  const none = await supabase.from('sites').select('id').eq('name', 'none').single();
  assert.equal(none.error.code, 'PGRST116');
  assert.equal(none.status, 406);
  const many = await supabase.from('sites').select('id').in('id', Object.values(siteIds)).single();
  assert.equal(many.error.code, 'PGRST116');

  const maybeNone = await supabase.from('sites').select('id').eq('name', 'none').maybeSingle();
  assert.equal(maybeNone.error, null);
  assert.equal(maybeNone.data, null);
  const maybeMany = await supabase.from('sites').select('id').in('id', Object.values(siteIds)).maybeSingle();
  assert.equal(maybeMany.error.code, 'PGRST116');
  const maybeOne = await supabase.from('sites').select('name').eq('id', siteIds['베타']).maybeSingle();
  assert.deepEqual(maybeOne.data, { name: '베타' });
});

test('unknown tables and columns are errors, not crashes', async () => {
  const table = await supabase.from('no_such_table').select('*');
  assert.equal(table.error.code, 'PGRST205');
  assert.equal(table.status, 404);
  const column = await supabase.from('sites').select('no_such_column');
  assert.equal(column.error.code, '42703');
});

test('update and delete with representation', async () => {
  const updated = await supabase
    .from('sites')
    .update({ qr_token: 'abc' })
    .eq('id', siteIds['감마'])
    .select('qr_token')
    .single();
  assert.equal(updated.error, null);
  assert.deepEqual(updated.data, { qr_token: 'abc' });
  const { data: memo } = await supabase.from('home_memos').insert({ category: 'daily', content: 'x' }).select().single();
  const removed = await supabase.from('home_memos').delete().eq('id', memo.id).select('id');
  assert.deepEqual(removed.data, [{ id: memo.id }]);
});

test('a child replace is one rpc call that answers the stored rows', async () => {
  const parent = { owner_type: 'independent', owner_id: 'conformance-sheet' };
  const call = (rows) => supabase.rpc('replace_children', { child_table: 'photo_sheet_items', parent_key: parent, new_rows: rows });
  const first = await call([{ ...parent, caption: '가', sort_order: 0 }, { ...parent, caption: '나', sort_order: 1 }]);
  assert.equal(first.error, null);
  assert.deepEqual(first.data.map((row) => row.caption), ['가', '나']);
  const second = await call([{ ...parent, caption: '다', sort_order: 0 }]);
  assert.equal(second.error, null);
  const { data } = await supabase.from('photo_sheet_items').select('caption').eq('owner_id', 'conformance-sheet');
  assert.deepEqual(data, [{ caption: '다' }]);
  const unknown = await supabase.rpc('no_such_function', {});
  assert.equal(unknown.error.code, 'PGRST202');
});

test('upsert on a two-column conflict target updates in place', async () => {
  const row = { site_id: siteIds['알파'], doc_type: '안전업무일지', enabled: true };
  const first = await supabase.from('site_auto_log').upsert(row, { onConflict: 'site_id,doc_type' }).select().single();
  assert.equal(first.error, null);
  const second = await supabase
    .from('site_auto_log')
    .upsert({ ...row, enabled: false }, { onConflict: 'site_id,doc_type' })
    .select()
    .single();
  assert.equal(second.error, null);
  assert.equal(second.data.id, first.data.id);
  assert.equal(second.data.enabled, false);
  const { count } = await supabase
    .from('site_auto_log')
    .select('*', { count: 'exact', head: true })
    .eq('site_id', siteIds['알파']);
  assert.equal(count, 1);
});

test('storage upload, public URL read, duplicate refusal and remove', async () => {
  const key = `tbm/${siteIds['알파']}/1700000000000_0.png`;
  const bytes = Buffer.from([0x89, 0x50, 0x4e, 0x47, 1, 2, 3]);
  const bucket = supabase.storage.from('photo-sheets');
  const up = await bucket.upload(key, bytes, { contentType: 'image/png', cacheControl: '3600', upsert: false });
  assert.equal(up.error, null);
  const again = await bucket.upload(key, bytes, { contentType: 'image/png', upsert: false });
  assert.ok(again.error);

  const { data: pub } = bucket.getPublicUrl(key);
  const response = await fetch(pub.publicUrl);
  assert.equal(response.status, 200);
  assert.deepEqual(Buffer.from(await response.arrayBuffer()), bytes);

  const down = await bucket.download(key);
  assert.equal(down.error, null);
  assert.equal((await down.data.arrayBuffer()).byteLength, bytes.length);

  const removed = await bucket.remove([key]);
  assert.equal(removed.error, null);
  assert.equal(removed.data.length, 1);
  assert.equal((await fetch(pub.publicUrl)).status, 404);

  const attack = await bucket.upload('../escape.png', bytes);
  assert.ok(attack.error);
});

test('storage form uploads (a Blob) store the file itself', async () => {
  const key = 'sign/blob.png';
  const bucket = supabase.storage.from('worker-docs');
  const bytes = new Uint8Array([1, 2, 3, 13, 10, 45, 45, 4]);
  const up = await bucket.upload(key, new Blob([bytes], { type: 'image/png' }), { upsert: true });
  assert.equal(up.error, null);
  const response = await fetch(bucket.getPublicUrl(key).data.publicUrl);
  assert.equal(response.headers.get('content-type'), 'image/png');
  assert.deepEqual(new Uint8Array(await response.arrayBuffer()), bytes);
});

test('functions: an administrator creates an account that can then sign in', async () => {
  const created = await supabase.functions.invoke('create-user', {
    body: {
      email: 'manager@conformance.test',
      password: 'manager-pw',
      display_name: '현장관리자',
      role: 'site_manager',
      phone: null,
      job_grade: null,
      job_title: null,
    },
  });
  assert.equal(created.error, null);
  assert.ok(created.data.user_id);

  const manager = newClient();
  const signIn = await manager.auth.signInWithPassword({ email: 'manager@conformance.test', password: 'manager-pw' });
  assert.equal(signIn.error, null);
  const profile = await manager.from('profiles').select('role, display_name').eq('id', created.data.user_id).single();
  assert.deepEqual(profile.data, { role: 'site_manager', display_name: '현장관리자' });

  const refused = await manager.functions.invoke('reset-password', {
    body: { user_id: created.data.user_id, new_password: 'other-pw' },
  });
  assert.ok(refused.error);
  assert.equal(refused.error.context.status, 403);
});

test('a worker cannot make itself administrator, and then cannot create accounts', async () => {
  const created = await supabase.functions.invoke('create-user', {
    body: { email: 'worker@conformance.test', password: 'worker-pw', display_name: '근로자', role: 'worker',
            phone: null, job_grade: null, job_title: null },
  });
  assert.equal(created.error, null);
  const workerId = created.data.user_id;
  const attach = await supabase.from('profiles').update({ site_id: siteIds['알파'] }).eq('id', workerId);
  assert.equal(attach.error, null);

  const worker = newClient();
  assert.equal((await worker.auth.signInWithPassword({ email: 'worker@conformance.test', password: 'worker-pw' })).error, null);
  const raised = await worker.from('profiles').update({ role: 'admin' }).eq('id', workerId);
  assert.equal(raised.error.code, '42501');
  assert.equal(raised.status, 403);
  const own = await worker.from('profiles').select('role, site_id').eq('id', workerId).single();
  assert.deepEqual(own.data, { role: 'worker', site_id: siteIds['알파'] });

  const account = await worker.functions.invoke('create-user', {
    body: { email: 'mine@conformance.test', password: 'taken-over', display_name: '나', role: 'admin' },
  });
  assert.equal(account.error.context.status, 403);

  // The worker reaches its own site's rows, not another site's.
  const workers = await worker.from('tbm_workers').select('name, site_id');
  assert.equal(workers.error, null);
  assert.ok(workers.data.length > 0);
  assert.ok(workers.data.every((row) => row.site_id === siteIds['알파']));
  const planted = await worker.from('tbm_workers').insert({ site_id: siteIds['베타'], name: '심기' });
  assert.equal(planted.error.code, '42501');
});

test('an update or delete without a filter is refused', async () => {
  const update = await supabase.from('sites').update({ name: '전부' });
  assert.equal(update.status, 400);
  assert.equal(update.error.code, '21000');
  assert.equal(update.error.message, 'UPDATE requires a WHERE clause');
  const remove = await supabase.from('home_memos').delete();
  assert.equal(remove.error.message, 'DELETE requires a WHERE clause');
  const { data } = await supabase.from('sites').select('name').eq('name', '전부');
  assert.deepEqual(data, []);
});

test('a worker of the site sends a QR submission; another site\'s manager reads none', async () => {
  const account = async (email, role, site) => {
    const made = await supabase.functions.invoke('create-user', {
      body: { email, password: 'qr-inbox-pw', display_name: email, role },
    });
    assert.equal(made.error, null);
    const placed = await supabase.from('profiles').update({ site_id: site }).eq('id', made.data.user_id);
    assert.equal(placed.error, null);
    const client = newClient();
    assert.equal((await client.auth.signInWithPassword({ email, password: 'qr-inbox-pw' })).error, null);
    return client;
  };
  const worker = await account('qr-worker@conformance.test', 'worker', siteIds['알파']);
  const sent = await worker.from('qr_submissions').insert({
    site_id: siteIds['알파'], qr_type: 'common', form_key: 'ladder', form_title: '사다리 점검표',
    writer_name: '김근로', payload: { answers: [{ no: 1, text: '발판', result: '불량' }] },
  }).select('id').single();
  assert.equal(sent.error, null);
  const backdated = await worker.from('qr_submissions').insert({
    site_id: siteIds['알파'], qr_type: 'common', form_title: '지난 점검표', created_at: '2020-01-01T00:00:00Z',
  }).select('created_at').single();
  assert.equal(backdated.error, null);
  assert.ok(new Date(backdated.data.created_at).getFullYear() > 2020, 'the server stamps when it arrived');
  const planted = await worker.from('qr_submissions').insert({ site_id: siteIds['베타'], qr_type: 'common' });
  assert.equal(planted.error.code, '42501');
  const erased = await worker.from('qr_submissions').update({ deleted_at: new Date().toISOString() }).eq('id', sent.data.id).select('id');
  assert.ok(erased.error || erased.data.length === 0);  // only the site's managers remove

  const other = await account('qr-manager-b@conformance.test', 'site_manager', siteIds['베타']);
  const read = await other.from('qr_submissions').select('id');
  assert.equal(read.error, null);
  assert.deepEqual(read.data, []);
  const inbox = await supabase.from('qr_submissions').select('form_title, payload').eq('id', sent.data.id).single();
  assert.equal(inbox.data.form_title, '사다리 점검표');
  assert.equal(inbox.data.payload.answers[0].result, '불량');
});
