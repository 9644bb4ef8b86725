// Serves the account functions as the hosted service's gateway does: /functions/v1/<name>
// goes to that function's handler, every other path to the project (veltaro-admin serve,
// UPSTREAM_URL). Each function's index.ts is loaded as deployed; the Deno.serve it calls
// hands its handler over instead of listening. Prints "URL: ..." once listening.
const names = ["create-user", "reset-password"];
const upstream = Deno.env.get("UPSTREAM_URL") ?? "";
if (!upstream) throw new Error("UPSTREAM_URL is not set");

type Handler = (request: Request, info: Deno.ServeHandlerInfo) => Response | Promise<Response>;
const handlers = new Map<string, Handler>();
const listen = Deno.serve;
const deno = Deno as unknown as { serve: unknown };
for (const name of names) {
  deno.serve = (...args: unknown[]) => {
    const handler = args.find((a) => typeof a === "function") ??
      (args[0] as { handler?: Handler } | undefined)?.handler;
    if (typeof handler !== "function") throw new Error(`${name}: Deno.serve without a handler`);
    handlers.set(name, handler as Handler);
    return { finished: Promise.resolve(), shutdown: () => Promise.resolve(), ref() {}, unref() {} };
  };
  await import(new URL(`../../supabase/functions/${name}/index.ts`, import.meta.url).href);
  if (!handlers.has(name)) throw new Error(`${name}: index.ts did not call Deno.serve`);
}
deno.serve = listen;

const hopByHop = ["connection", "keep-alive", "transfer-encoding", "content-length", "content-encoding", "host"];

async function forward(request: Request): Promise<Response> {
  const url = new URL(request.url);
  const headers = new Headers(request.headers);
  for (const name of hopByHop) headers.delete(name);
  const body = request.method === "GET" || request.method === "HEAD" ? undefined : await request.arrayBuffer();
  const answer = await fetch(upstream + url.pathname + url.search, {
    method: request.method,
    headers,
    body,
    redirect: "manual",
  });
  const back = new Headers(answer.headers);
  for (const name of hopByHop) back.delete(name);
  const bodyless = request.method === "HEAD" || [101, 204, 205, 304].includes(answer.status);
  return new Response(bodyless ? null : await answer.arrayBuffer(), {
    status: answer.status,
    headers: back,
  });
}

listen({
  hostname: "127.0.0.1",
  port: 0,
  onListen: ({ port }) => console.log(`URL: http://127.0.0.1:${port}`),
}, (request, info) => {
  const path = new URL(request.url).pathname;
  if (path.startsWith("/functions/v1/")) {
    const handler = handlers.get(path.slice("/functions/v1/".length));
    if (!handler) return Response.json({ error: "알 수 없는 함수입니다" }, { status: 404 });
    return handler(request, info);
  }
  return forward(request);
});
