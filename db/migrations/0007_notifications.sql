-- Dated notices the operator publishes to every user, and which user hid which notice. Neither
-- belongs to an organization: notices are global, dismissals belong to the auth user.

create table public.app_notifications (
    id uuid primary key default gen_random_uuid(),
    title text not null default '',
    body text not null default '',
    active boolean not null default true,
    created_at timestamptz not null default now(),
    expires_at timestamptz not null
);

-- The client reads active notices that have not expired.
create index app_notifications_active_expires_at_idx on public.app_notifications (active, expires_at);

revoke all on public.app_notifications from anon, authenticated;
grant select on public.app_notifications to authenticated;
grant all on public.app_notifications to service_role;

alter table public.app_notifications enable row level security;

create policy app_notifications_select on public.app_notifications
    for select
    to authenticated
    using (active);

-- The primary key is the conflict target of the client's upsert, which names none; one row per
-- notice and user keeps a repeated dismissal idempotent.
create table public.app_notification_dismissals (
    notification_id uuid not null
        constraint app_notification_dismissals_notification_id_fkey
        references public.app_notifications (id) on delete cascade,
    auth_user_id uuid not null default auth.uid()
        constraint app_notification_dismissals_auth_user_id_fkey
        references auth.users (id) on delete cascade,
    dismissed_at timestamptz not null default now(),
    constraint app_notification_dismissals_pkey primary key (notification_id, auth_user_id)
);

create index app_notification_dismissals_auth_user_id_idx
    on public.app_notification_dismissals (auth_user_id);

-- An upsert needs insert, and for its "on conflict do update" also update and select on the
-- existing row, each with its policy.
revoke all on public.app_notification_dismissals from anon, authenticated;
grant select on public.app_notification_dismissals to authenticated;
grant insert (notification_id, auth_user_id), update (notification_id, auth_user_id)
    on public.app_notification_dismissals to authenticated;
grant all on public.app_notification_dismissals to service_role;

alter table public.app_notification_dismissals enable row level security;

create policy app_notification_dismissals_select on public.app_notification_dismissals
    for select
    to authenticated
    using (auth_user_id = (select auth.uid()));
create policy app_notification_dismissals_insert on public.app_notification_dismissals
    for insert
    to authenticated
    with check (auth_user_id = (select auth.uid()));
create policy app_notification_dismissals_update on public.app_notification_dismissals
    for update
    to authenticated
    using (auth_user_id = (select auth.uid()))
    with check (auth_user_id = (select auth.uid()));
