// create-user against a stand-in for the hosted project, for what a live project cannot be
// made to do on request: the profile write failing after the identity was made.
function check(holds: boolean, what: string): void {
  if (!holds) throw new Error(what);
}

Deno.env.set("SUPABASE_URL", "http://project.invalid");
Deno.env.set("SUPABASE_ANON_KEY", "anon");
Deno.env.set("SUPABASE_SERVICE_ROLE_KEY", "service");

type Handler = (request: Request) => Promise<Response>;
let handler: Handler | undefined;
(Deno as unknown as { serve: unknown }).serve = (h: Handler) => {
  handler = h;
};
await import("../../supabase/functions/create-user/index.ts");

const newId = "11111111-1111-4111-8111-111111111111";

// The project's answers; the profile write answers `profileWrite`. Records every request.
function project(profileWrite: Response, requests: string[]) {
  globalThis.fetch = (input: RequestInfo | URL, init?: RequestInit) => {
    const request = new Request(input, init);
    const { pathname } = new URL(request.url);
    const seen = `${request.method} ${pathname} ${request.headers.get("Authorization")}`;
    requests.push(seen);
    if (pathname === "/auth/v1/user") return Promise.resolve(Response.json({ id: "admin-id", aud: "authenticated" }));
    if (pathname === "/rest/v1/profiles" && request.method === "GET") {
      return Promise.resolve(Response.json([{ role: "admin", site_id: null, is_active: true, deleted_at: null }]));
    }
    if (pathname === "/auth/v1/admin/users") {
      return Promise.resolve(Response.json({ id: newId, email: "new@x.test", aud: "authenticated" }));
    }
    if (pathname === "/rest/v1/profiles") return Promise.resolve(profileWrite);
    if (pathname === `/auth/v1/admin/users/${newId}`) return Promise.resolve(Response.json({}));
    return Promise.resolve(Response.json({ message: "unexpected" }, { status: 404 }));
  };
}

Deno.test("create-user removes the identity when its profile cannot be written", async () => {
  const cases = [
    {
      what: "the profile write fails",
      answer: Response.json({ code: "53100", message: "could not extend file", details: null, hint: null }, { status: 500 }),
      status: 400,
      removed: true,
      reply: { error: "프로필을 만들 수 없습니다" },
    },
    {
      what: "the profile's name is past its bound",
      answer: Response.json({
        code: "23514",
        message: 'new row for relation "profiles" violates check constraint "profiles_display_name_text"',
        details: "display_name is at most 10000 characters.",
        hint: null,
      }, { status: 400 }),
      status: 400,
      removed: true,
      reply: { error: "이름은 10000자까지 입력할 수 있습니다", field: "display_name" },
    },
    { what: "the profile write lands", answer: Response.json([{ id: newId }], { status: 201 }), status: 200, removed: false },
  ];
  const realFetch = globalThis.fetch;
  try {
    for (const c of cases) {
      const requests: string[] = [];
      project(c.answer, requests);
      const reply = await handler!(
        new Request("http://functions.invalid/create-user", {
          method: "POST",
          headers: { Authorization: "Bearer caller-token", "Content-Type": "application/json" },
          body: JSON.stringify({ email: "new@x.test", password: "long-enough", display_name: "새 사람", role: "worker" }),
        }),
      );
      const body = await reply.json();
      check(reply.status === c.status, `${c.what}: ${reply.status} ${JSON.stringify(body)}`);
      const removal = requests.filter((r) => r.startsWith("DELETE "));
      const expected = c.removed ? [`DELETE /auth/v1/admin/users/${newId} Bearer service`] : [];
      check(JSON.stringify(removal) === JSON.stringify(expected), `${c.what}: ${JSON.stringify(requests)}`);
      if (c.reply) check(JSON.stringify(body) === JSON.stringify(c.reply), `${c.what}: ${JSON.stringify(body)}`);
      // The caller's profile is read with its own token, never the service role's.
      check(requests.includes("GET /rest/v1/profiles Bearer caller-token"), `${c.what}: ${JSON.stringify(requests)}`);
    }
  } finally {
    globalThis.fetch = realFetch;
  }
});
